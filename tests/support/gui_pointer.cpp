#include "tests/support/gui_pointer.h"

#include "tests/support/gui_harness.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

GPid xvfb_pid = 0;

/* SIGTERM lets the server remove its lock file and socket. */
void stop_xvfb(void)
{
    if (xvfb_pid <= 0)
        return;
    kill(xvfb_pid, SIGTERM);
    for (int i = 0; i < 500; i++) {
        if (waitpid(xvfb_pid, NULL, WNOHANG) == xvfb_pid)
            return;
        usleep(10000);
    }
    kill(xvfb_pid, SIGKILL);
    waitpid(xvfb_pid, NULL, 0);
}

/* The display number Xvfb writes on fd once it accepts clients; empty
 * after timeout_ms. */
std::string read_display_number(int fd, int timeout_ms)
{
    std::string number;
    gint64 deadline = g_get_monotonic_time() + (gint64)timeout_ms * 1000;
    while (g_get_monotonic_time() < deadline) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return number;
        number += c;
    }
    return "";
}

/* Runs xdotool with args on the test's display, then lets the main loop
 * take the events it caused: xdotool's connection has closed, so the server
 * has carried out its requests; the round trip brings their events in. */
void xdotool(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(NULL);
    gchar *err = NULL;
    gint status = 0;
    GError *error = NULL;
    if (!g_spawn_sync(NULL, argv.data(), NULL, G_SPAWN_SEARCH_PATH, NULL, NULL, NULL, &err,
                      &status, &error)) {
        ADD_FAILURE() << "gui_pointer: xdotool did not start: " << error->message;
        g_error_free(error);
        return;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "gui_pointer: xdotool " << args[1] << " failed: " << (err ? err : "");
    g_free(err);
    gdk_display_sync(gdk_display_get_default());
    gui_drain();
}

/* The screen position of (x, y) in w's allocation. */
void root_point(GtkWidget *w, int x, int y, int *rx, int *ry)
{
    if (!gtk_widget_get_has_window(w)) {
        x += w->allocation.x;
        y += w->allocation.y;
    }
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(w), &ox, &oy);
    *rx = ox + x;
    *ry = oy + y;
}

void move_root(int x, int y)
{
    xdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

} // namespace

bool gui_pointer_own_display(void)
{
    if (xvfb_pid > 0)
        return true;
    if (gdk_display_get_default()) {
        fprintf(stderr, "gui_pointer: GTK already uses a display\n");
        return false;
    }
    const char *argv[] = {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                          "-nolisten", "tcp", NULL};
    gint out = -1;
    GError *error = NULL;
    if (!g_spawn_async_with_pipes(NULL, (gchar **)argv, NULL,
                                  (GSpawnFlags)(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                G_SPAWN_STDERR_TO_DEV_NULL),
                                  NULL, NULL, &xvfb_pid, NULL, &out, NULL, &error)) {
        fprintf(stderr, "gui_pointer: Xvfb did not start: %s\n", error->message);
        g_error_free(error);
        xvfb_pid = 0;
        return false;
    }
    atexit(stop_xvfb);
    std::string number = read_display_number(out, 20000);
    close(out);
    if (number.empty()) {
        fprintf(stderr, "gui_pointer: Xvfb gave no display number\n");
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

void gui_pointer_move(GtkWidget *w, int x, int y)
{
    int rx, ry;
    root_point(w, x, y, &rx, &ry);
    move_root(rx, ry);
}

void gui_pointer_button(int button, bool press)
{
    xdotool({press ? "mousedown" : "mouseup", std::to_string(button)});
}

void gui_pointer_drag(GtkWidget *from, int fx, int fy, GtkWidget *to, int tx, int ty)
{
    int x0, y0, x1, y1;
    root_point(from, fx, fy, &x0, &y0);
    move_root(x0, y0);
    gui_pointer_button(1, true);
    /* Past GTK's drag threshold first, then across in steps, each one a
     * motion the drag follows. */
    const int steps = 8;
    root_point(to, tx, ty, &x1, &y1);
    move_root(x0 + 12, y0 + 12);
    for (int i = 1; i <= steps; i++)
        move_root(x0 + 12 + (x1 - x0 - 12) * i / steps, y0 + 12 + (y1 - y0 - 12) * i / steps);
    /* The target's answer to the last position comes back through the main
     * loop; a few more motions over it leave no answer pending. */
    for (int i = 0; i < 3; i++) {
        move_root(x1 + (i % 2), y1);
        gui_pump(20);
    }
    move_root(x1, y1);
    gui_pointer_button(1, false);
}
