#include "matte/conv.h"

#include <errno.h>
#include <glib.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "common/ui_dlg.h"
#include "matte/instance.h"
#include "matte/ui.h"

/* Found through PATH. */
#define CONV_PROGRAM "ffmpeg"
/* How long ffmpeg may take to end on SIGTERM before it is killed. */
#define CONV_STOP_GRACE_MS 2000
/* Lines of ffmpeg's standard error shown when it fails. */
#define CONV_ERROR_LINES 6

namespace {

void conv_set_idle(instance_t *app, bool idle)
{
    for (const int *id = conv_start_dis; *id; id++)
        gtk_widget_set_sensitive(app->ui[*id], idle);
    gtk_widget_set_sensitive(app->ui[UI_BTN_KEY_STOP], !idle);
}

/* Keeps the end of ffmpeg's standard error; the rest is dropped, so ffmpeg
 * never blocks on it. */
int _extapp_stderr_proc(void *cookie, int size, void *buffer)
{
    std::string *tail = static_cast<std::string *>(cookie);
    tail->append(static_cast<const char *>(buffer), size);
    if (tail->size() > CONV_STDERR_TAIL)
        tail->erase(0, tail->size() - CONV_STDERR_TAIL);
    return 0;
}

/* The last non-empty lines of text; ffmpeg ends its progress lines with
 * carriage returns. */
std::string last_lines(const std::string &text, int count)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text + "\n") {
        if (c == '\n' || c == '\r') {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    std::string out;
    size_t first = lines.size() > (size_t)count ? lines.size() - count : 0;
    for (size_t i = first; i < lines.size(); i++)
        out += (out.empty() ? "" : "\n") + lines[i];
    return out;
}

/* Told after a run whose outputs were removed, failed or stopped alike. */
const char conv_discarded_text[] = "What it wrote of the FILL and KEY/MATTE files was removed.";

const char *const conv_output_names[CONV_OUTPUTS] = {"FILL", "KEY/MATTE"};

/* What became of the outputs of a failed or stopped run: "" when it had
 * written none. A file that could not be removed is named, since under its
 * final name it would look done. */
std::string conv_discard_text(const conv_t *conv)
{
    std::string left, removed;
    for (int i = 0; i < CONV_OUTPUTS; i++) {
        const conv_output_t *o = &conv->outputs[i];
        if (o->left) {
            left += std::string(left.empty() ? "" : "\n") + "The " + conv_output_names[i] +
                    " file " + o->path + " could not be removed (" + strerror(-o->left) +
                    "): it remains half-written.";
        } else if (o->removed) {
            removed = conv_output_names[i];
        }
    }
    if (left.empty())
        return conv->discarded ? conv_discarded_text : "";
    if (!removed.empty())
        left += "\nWhat it wrote of the " + removed + " file was removed.";
    return left;
}

/* What the operator is told about a run that was not stopped; "" when it
 * succeeded. */
std::string conv_failure(const conv_t *conv)
{
    char head[256];
    if (conv->result == 0)
        return std::string();
    if (conv->result < 0)
        snprintf(head, sizeof(head), "Failed to start %s: %s", CONV_PROGRAM,
                 strerror(-conv->result));
    else
        snprintf(head, sizeof(head), "%s ended with exit code %d", CONV_PROGRAM, conv->result);
    std::string text = head;
    std::string discard = conv_discard_text(conv);
    if (!discard.empty())
        text += "\n" + discard;
    std::string tail = last_lines(conv->stderr_tail, CONV_ERROR_LINES);
    return tail.empty() ? text : text + "\n\n" + tail;
}

gboolean _conv_tick(gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(app->ui[UI_PROGRESS]));
    return TRUE;
}

/* Takes the finished conversion back: after this, nothing of it runs. */
void conv_reclaim(conv_t *conv)
{
    if (conv->tm) {
        g_source_remove(conv->tm);
        conv->tm = 0;
    }
    pthread_join(conv->th, NULL);
    /* A failed or stopped run leaves its outputs half-written: under their
     * final names they would look done. */
    bool failed = conv->result != 0 || conv->f_stopped;
    conv->discarded = failed ? conv_outputs_discard(conv->outputs) : 0;
    ext_app_ctx *ea;
    {
        std::lock_guard<std::mutex> guard(conv->ea_lock);
        ea = conv->ea;
        conv->ea = NULL;
    }
    extapp_destroy(ea);
}

gboolean _conv_finished(gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    fprintf(stderr, "%s: cleanup convertion\n", __func__);

    conv_reclaim(&app->conv);
    conv_set_idle(app, true);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(app->ui[UI_PROGRESS]), 0);

    std::string failure = app->conv.f_stopped ? std::string() : conv_failure(&app->conv);
    std::string discard = conv_discard_text(&app->conv);
    app->conv.finished_source = 0;
    if (!failure.empty()) {
        fprintf(stderr, "%s: %s\n", __func__, failure.c_str());
        ui_show_error(app->ui[UI_WINDOW], "Conversion failed", failure.c_str());
    } else if (app->conv.f_stopped && !discard.empty()) {
        /* Stopped by the operator: what it left is gone, or named when it
         * could not be removed, as after a failure. A close says it only in
         * the log. */
        std::string stopped = std::string(CONV_PROGRAM " was stopped\n") + discard;
        fprintf(stderr, "%s: %s\n", __func__, stopped.c_str());
        if (!app->f_exit)
            ui_show_warning(app->ui[UI_WINDOW], "Conversion stopped", stopped.c_str());
    }
    /* Only now may a close destroy the window: the box is gone. */
    app->conv.f_running = 0;
    return FALSE;
}

void *_conv(void *arg)
{
    instance_t *app = static_cast<instance_t *>(arg);
    fprintf(stderr, "%s: start convertion\n", __func__);
    fprintf(stderr, "%s: %s\n", __func__, extapp_cmdline(app->conv.ea));

    app->conv.result = extapp_exec(app->conv.ea, 0);

    fprintf(stderr, "%s: convertion finished\n", __func__);
    fprintf(stderr, "%s: %s answered %d\n", __func__, CONV_PROGRAM, app->conv.result);
    app->conv.finished_source = gdk_threads_add_idle(_conv_finished, app);
    return NULL;
}

/* Whether two paths name one file: the same file on disk when both exist,
 * else the same absolute name. */
bool same_file(const char *a, const char *b)
{
    struct stat sa, sb;
    if (stat(a, &sa) == 0 && stat(b, &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    gchar *ca = g_canonicalize_filename(a, NULL);
    gchar *cb = g_canonicalize_filename(b, NULL);
    bool same = strcmp(ca, cb) == 0;
    g_free(ca);
    g_free(cb);
    return same;
}

/* ffmpeg's -y would overwrite the source, or write both outputs to one file. */
const char *conv_output_clash(const char *source, const char *fill, const char *matte)
{
    if (same_file(source, fill))
        return "The FILL file is the source file";
    if (same_file(source, matte))
        return "The KEY/MATTE file is the source file";
    if (same_file(fill, matte))
        return "The FILL and KEY/MATTE files are the same file";
    return NULL;
}

bool exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

} // namespace

std::string conv_path_arg(const char *path)
{
    const char *colon = strchr(path, ':');
    const char *slash = strchr(path, '/');
    bool protocol_like = colon && (!slash || colon < slash);
    if (path[0] != '-' && !protocol_like)
        return path;
    gchar *cwd = g_get_current_dir();
    gchar *abs = g_build_filename(cwd, path, NULL);
    std::string r(abs);
    g_free(abs);
    g_free(cwd);
    return r;
}

std::vector<std::string> conv_args(const char *source, const char *fill, const char *matte)
{
    std::vector<std::string> args = {"-i", conv_path_arg(source), "-vf",
                                     "format=yuva422p,alphaextract"};
    for (const char *output : {matte, fill}) {
        for (const char *a : {"-an", "-vcodec", "libx264", "-pix_fmt", "yuv422p", "-preset",
                              "placebo", "-crf", "20", "-y"})
            args.push_back(a);
        args.push_back(conv_path_arg(output));
    }
    return args;
}

int conv_start(instance_t *app)
{
    GtkWidget *window = app->ui[UI_WINDOW];
    std::string source = gtk_entry_get_text(GTK_ENTRY(app->ui[UI_ENTRY_INPUT]));
    std::string fill = gtk_entry_get_text(GTK_ENTRY(app->ui[UI_ENTRY_OUTPUT_FILL]));
    std::string matte = gtk_entry_get_text(GTK_ENTRY(app->ui[UI_ENTRY_OUTPUT_MATTE]));

    if (!exists(source.c_str())) {
        ui_show_error(window, "File not found", source.c_str());
        return 1;
    }
    if (const char *clash = conv_output_clash(source.c_str(), fill.c_str(), matte.c_str())) {
        ui_show_error(window, "Wrong output file", clash);
        return 1;
    }
    if (exists(fill.c_str()) && !ui_dialog_ok_cancel("Output FILL will be overwritten"))
        return 1;
    if (exists(matte.c_str()) && !ui_dialog_ok_cancel("Output MATTE will be overwritten"))
        return 1;
    /* The window may have been closed while a question was up. */
    if (app->f_exit)
        return 1;

    std::vector<std::string> args = conv_args(source.c_str(), fill.c_str(), matte.c_str());
    std::vector<const char *> argv;
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    argv.push_back(NULL);

    conv_t *conv = &app->conv;
    conv->stderr_tail.clear();
    conv->result = 0;
    conv->f_stopped = 0;
    conv->discarded = 0;
    conv_outputs_note(conv->outputs, fill.c_str(), matte.c_str());
    /* Its standard input is /dev/null: ffmpeg reads keys from it, and in
     * the background a terminal would stop it. */
    ext_app_ctx *ea = extapp_create(CONV_PROGRAM, argv.data(), extapp_stdio_null, NULL, NULL, NULL,
                                    _extapp_stderr_proc, &conv->stderr_tail);
    if (!ea)
        return -ENOMEM;
    {
        std::lock_guard<std::mutex> guard(conv->ea_lock);
        conv->ea = ea;
    }

    conv->f_running = 1;
    int r = pthread_create(&conv->th, NULL, _conv, app);
    if (r) {
        conv->f_running = 0;
        {
            std::lock_guard<std::mutex> guard(conv->ea_lock);
            conv->ea = NULL;
        }
        extapp_destroy(ea);
        fprintf(stderr, "%s: failed to start the conversion thread, r=%d\n", __func__, r);
        return -r;
    }
    conv_set_idle(app, false);
    conv->tm = gdk_threads_add_timeout(100, _conv_tick, app);
    return 0;
}

void conv_stop(instance_t *app)
{
    std::lock_guard<std::mutex> guard(app->conv.ea_lock);
    if (!app->conv.ea)
        return;
    app->conv.f_stopped = 1;
    extapp_stop(app->conv.ea, CONV_STOP_GRACE_MS);
}

void conv_release(instance_t *app)
{
    if (!app->conv.f_running)
        return;
    conv_stop(app);
    conv_reclaim(&app->conv);
    std::string discard = conv_discard_text(&app->conv);
    if (!discard.empty())
        fprintf(stderr, "%s: %s\n", __func__, discard.c_str());
    if (app->conv.finished_source)
        g_source_remove(app->conv.finished_source);
    app->conv.finished_source = 0;
    app->conv.f_running = 0;
}
