/*
 * Lists the display's top-level windows with their owners' pids and titles, and raises and focuses
 * one of them, each call over its own short-lived connection. x_session pairs that connection with
 * a process-wide error handler that only counts errors. x_property wraps one property read and its
 * freeing. window_pid and window_title fill the per-window record that platform_window_foreach
 * hands to its callback. platform_window_activate clears the error count before its one check, so
 * only errors from that call count.
 */
#include "platform/platform_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

namespace {

// Counts absorbed X errors; only platform_window_activate reads it, after setting it to 0.
int x_errors_seen = 0;

/* A window may vanish between the listing and the questions about it; the
 * resulting BadWindow must not reach GDK's handler, which aborts. */
int absorb_x_error(Display *, XErrorEvent *)
{
    x_errors_seen++;
    return 0;
}

/* A private display connection with our error handler installed for its
 * lifetime. */
class x_session {
public:
    // dpy_ is declared first, so the display opens before the handler is swapped in; the handler
    // is set even when the display fails to open, and the destructor restores it either way.
    x_session() : dpy_(XOpenDisplay(NULL)), prev_(XSetErrorHandler(absorb_x_error)) {}
    ~x_session()
    {
        if (dpy_) {
            // Completes outstanding requests so that their errors still reach absorb_x_error
            // before the old handler comes back.
            XSync(dpy_, False);
            XCloseDisplay(dpy_);
        }
        XSetErrorHandler(prev_);
    }
    x_session(const x_session &) = delete;
    x_session &operator=(const x_session &) = delete;

    Display *dpy() const { return dpy_; }

private:
    Display *dpy_;
    int (*prev_)(Display *, XErrorEvent *);
};

/* XGetWindowProperty's buffer, freed with XFree. */
class x_property {
public:
    x_property(Display *dpy, Window w, Atom name, Atom type, long max_items)
    {
        Atom actual_type;
        int format;
        unsigned long after;
        // A failed read or a property of another type counts as absent: the data is released and
        // format_ stays 0, so ok() is false.
        if (XGetWindowProperty(dpy, w, name, 0, max_items, False, type, &actual_type, &format,
                               &items_, &after, &data_) != Success ||
            actual_type != type) {
            release();
            return;
        }
        format_ = format;
    }
    ~x_property() { release(); }
    x_property(const x_property &) = delete;
    x_property &operator=(const x_property &) = delete;

    bool ok() const { return data_ != NULL; }
    unsigned long items() const { return items_; }
    int format() const { return format_; }
    const unsigned char *bytes() const { return data_; }
    /* Xlib hands 32-bit items back as longs. */
    const unsigned long *longs() const { return reinterpret_cast<const unsigned long *>(data_); }

private:
    void release()
    {
        if (data_)
            XFree(data_);
        data_ = NULL;
        items_ = 0;
    }

    unsigned char *data_ = NULL;
    unsigned long items_ = 0;
    int format_ = 0;
};

void window_title(Display *dpy, Window w, platform_window_info_t *info)
{
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    x_property net_name(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 1024);
    if (net_name.ok() && net_name.format() == 8) {
        // A title fills at most 4095 bytes plus the NUL: a full 4096-byte _NET_WM_NAME (1024 units
        // of 32 bits) is cut to 4095 bytes.
        size_t n = net_name.items() < sizeof(info->title) ? net_name.items()
                                                           : sizeof(info->title) - 1;
        memcpy(info->title, net_name.bytes(), n);
        info->title[n] = 0;
        info->f_title = 1;
        return;
    }
    // Falls back to WM_NAME, which snprintf cuts to fit.
    char *name = NULL;
    if (XFetchName(dpy, w, &name) && name) {
        snprintf(info->title, sizeof(info->title), "%s", name);
        info->f_title = 1;
        XFree(name);
    }
}

int window_pid(Display *dpy, Window w)
{
    x_property pid(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 1);
    if (!pid.ok() || pid.format() != 32 || pid.items() < 1)
        return 0;
    return (int)pid.longs()[0];
}

} // namespace

int platform_window_foreach(platform_window_cb cb, void *cookie)
{
    x_session x;
    Display *dpy = x.dpy();
    if (!dpy)
        return -2;
    Window root = DefaultRootWindow(dpy);

    std::vector<Window> windows;
    // At most 65536 window ids are read from the manager's list.
    x_property clients(dpy, root, XInternAtom(dpy, "_NET_CLIENT_LIST", False), XA_WINDOW, 65536);
    if (clients.ok() && clients.format() == 32) {
        windows.assign(clients.longs(), clients.longs() + clients.items());
    } else {
        Window root_ret, parent_ret, *children = NULL;
        unsigned int n = 0;
        if (XQueryTree(dpy, root, &root_ret, &parent_ret, &children, &n) && children) {
            /* Toolkits keep unmapped helper windows at the top level (GDK's
             * client leader bears the program's name); a manager would list
             * only windows that were shown. */
            for (unsigned int i = 0; i < n; i++) {
                XWindowAttributes attrs;
                if (XGetWindowAttributes(dpy, children[i], &attrs) && attrs.map_state != IsUnmapped)
                    windows.push_back(children[i]);
            }
            XFree(children);
        }
    }

    for (Window w : windows) {
        platform_window_info_t info = {};
        info.id = w;
        info.pid = window_pid(dpy, w);
        window_title(dpy, w, &info);
        // An early return still frees the client list and closes the connection through the
        // destructors.
        int r = cb(&info, cookie);
        if (r)
            return r;
    }
    return 0;
}

int platform_window_activate(platform_window_t id)
{
    x_session x;
    Display *dpy = x.dpy();
    if (!dpy)
        return -2;
    Window w = (Window)id;
    Window root = DefaultRootWindow(dpy);

    // Cleared so that only an error from the query below counts; a window that has vanished yields
    // BadWindow, which is absorbed and seen only through the counter.
    x_errors_seen = 0;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(dpy, w, &attrs) || x_errors_seen)
        return -2;

    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2; /* a request from a pager-like tool, so it is honoured */
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);

    XMapRaised(dpy, w);
    // Focus goes only to a window that was viewable before the raise, since X refuses input focus
    // on an unviewable window.
    if (attrs.map_state == IsViewable)
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    XSync(dpy, False);
    return 0;
}

int platform_window_process_exe(int pid, char *buf, size_t size)
{
    if (!buf || !size || pid <= 0)
        return -EINVAL;
    char link[64];
    snprintf(link, sizeof(link), "/proc/%d/exe", pid);
    // readlink writes no NUL, so one byte is kept for it; a longer path is cut to size - 1 bytes.
    ssize_t n = readlink(link, buf, size - 1);
    if (n < 0) {
        buf[0] = 0;
        return -errno;
    }
    buf[n] = 0;
    return (int)n;
}
