#include "srv/ui_playlist_plt.h"

#include <errno.h>
#include <limits.h>
#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "client/strl.h"
#include "client/veltrox_mark.h"
#include "common/file_name_ext.h"
#include "common/srv/srv_long_press.h"
#include "common/srv/srv_silent.h"
#include "common/timecode.h"
#include "common/ui_dlg.h"
#include "playlist/playlist_plt.h"
#include "srv/playlist_item.h"
#include "srv/srvui_lock.h"
#include "srv/ui_playlist_rels.h"
#include "srv/ui_playlist_rows.h"

namespace {

struct load_ctx {
    instance_t *app;
    std::vector<veltrox_lib_subclip_t *> clips;
    std::vector<int> lines;   /* of each clip's record, for the load report */
    std::vector<int> counts;  /* of each clip: the lines its record has */
    std::vector<int> no_room; /* records read past a table's worth of clips */
    playlist_load_report_t *report;
    bool silent; /* the library gave no answer: the load ends there */
    int last_line = 0;         /* of the last record read */
    bool any_complete = false; /* a record of all its lines was read */
    srv_long_press_t *progress = nullptr;
    int records = 0; /* read so far */
};

int count_record(const playlist_plt_record_t *, void *p)
{
    ++*static_cast<int *>(p);
    return 0;
}

/* One record: a clip when the library knows its path, its fields taken as
 * far as the record goes. */
int on_record(const playlist_plt_record_t *rec, void *p)
{
    load_ctx *ctx = static_cast<load_ctx *>(p);
    if (ctx->progress)
        srv_long_press_step(ctx->progress, ctx->records++);
    ctx->last_line = rec->line;
    if (rec->count == PLAYLIST_PLT_FIELDS)
        ctx->any_complete = true;
    /* The file ends inside a character of this record: it was cut there. */
    if (rec->cut) {
        playlist_load_report_skip(ctx->report, rec->cut_why, rec->line);
        return 0;
    }
    if (ctx->clips.size() >= PLAYLIST_RELS_MAX) {
        ctx->no_room.push_back(rec->line); /* the table holds no more */
        return 0;
    }
    if (!playlist_plt_record_fits(rec)) {
        playlist_load_report_skip(ctx->report, PLAYLIST_SKIP_FIELD_TOO_LONG, rec->line);
        return 0;
    }
    /* The path, the marks and the stop mode reach the server; the title,
     * shown only, is read up to a NUL. */
    if (playlist_plt_record_has_nul(rec, PLAYLIST_PLT_FIELD(0) | PLAYLIST_PLT_FIELD(2) |
                                             PLAYLIST_PLT_FIELD(3) | PLAYLIST_PLT_FIELD(5))) {
        playlist_load_report_skip(ctx->report, PLAYLIST_SKIP_NUL, rec->line);
        return 0;
    }
    veltrox_lib_subclip_t *c = playlist_item_clip_new(ctx->app, rec->field[0].c_str());
    if (!c && veltrox_unanswered()) {
        /* The rest would fail as well, and the rows would be lost. */
        ctx->silent = true;
        return 1;
    }
    if (!c) {
        playlist_load_report_skip(ctx->report, PLAYLIST_SKIP_UNKNOWN_CLIP, rec->line);
        return 0;
    }
    if (rec->count > 1)
        strlcpy_utf8(c->title, rec->field[1].c_str(), sizeof(c->title));
    if (rec->count > 2)
        c->mark_in = playlist_plt_frames(rec->field[2]);
    if (rec->count > 3)
        c->duration = playlist_plt_frames(rec->field[3]);
    if (rec->count > 5)
        playlist_item_opts(c)->stop_mode = (int)(atol(rec->field[5].c_str()) - 1024);
    ctx->clips.push_back(c);
    ctx->lines.push_back(rec->line);
    ctx->counts.push_back(rec->count);
    return 0;
}

/* The fields of clip i that took the library clip's figures for lines its
 * record lacks, as the load report names them; empty when none did. A path
 * line alone is a clip taken with the library's figures, but a record with
 * some of its lines, or a file's last record cut short after whole ones,
 * lost the file's figures. Lines this program does not read count for
 * nothing. */
std::string filled_fields(const load_ctx &ctx, size_t i)
{
    int count = ctx.counts[i];
    if (count <= 1 && !(ctx.lines[i] == ctx.last_line && ctx.any_complete))
        return "";
    static const struct {
        int field;
        const char *name;
    } read[] = {{1, "title"}, {2, "mark-in"}, {3, "duration"}, {5, "stop mode"}};
    std::vector<const char *> names;
    for (const auto &r : read)
        if (count <= r.field)
            names.push_back(r.name);
    std::string text;
    for (size_t n = 0; n < names.size(); n++)
        text += std::string(n == 0 ? "" : n + 1 == names.size() ? " and " : ", ") + names[n];
    return text.empty() ? text : "the library clip's " + text;
}

/* The folder of a chosen name, for the next dialog; one too long for the
 * field leaves the last one, as cut it would be another folder. */
void remember_folder(instance_t *app, const char *chosen)
{
    const char *slash = strrchr(chosen, '/');
    size_t len = slash ? (size_t)(slash - chosen) + (slash == chosen ? 1 : 0) : strlen(chosen);
    if (len >= sizeof(app->playlist_path))
        return;
    memcpy(app->playlist_path, chosen, len);
    app->playlist_path[len] = 0;
}

GtkWidget *file_dialog(instance_t *app, const char *title, GtkFileChooserAction action,
                       const char *accept)
{
    GtkWidget *dialog = gtk_file_chooser_dialog_new(
        gettext(title), GTK_WINDOW(app->window), action, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL,
        accept, GTK_RESPONSE_ACCEPT, NULL);
    const char *home = getenv("HOME");
    const char *folder = app->playlist_path[0] ? app->playlist_path : home ? home : "/";
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder);
    GtkFileFilter *filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, gettext("Text formatted playlist (*.plt)"));
    gtk_file_filter_add_pattern(filter, "*.plt");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
    return dialog;
}

/* The accepted name (UTF-8), or empty when cancelled. */
std::string run_dialog(GtkWidget *dialog)
{
    std::string chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        char *name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (name) {
            gchar *utf8 = g_filename_to_utf8(name, -1, NULL, NULL, NULL);
            chosen = utf8 ? utf8 : name;
            g_free(utf8);
            g_free(name);
        }
    }
    return chosen;
}

} // namespace

int _playlist_load_plt(instance_t *app, const char *filename, char *err, int err_len)
{
    FILE *f = fopen(filename, "r");
    if (!f) {
        int e = errno;
        snprintf(err, (size_t)err_len, "Failed to open file [%s], error: %s", filename,
                 strerror(e));
        return -e;
    }
    /* The records are counted first, for the progress: each clip is one
     * look-up in the library, made off the window's thread. */
    playlist_load_report_t counted = {};
    int records = 0;
    playlist_plt_read(f, &counted, count_record, &records);
    rewind(f);
    playlist_load_report_t report = {};
    load_ctx ctx = {app, {}, {}, {}, {}, &report, false};
    srv_long_press_run(app->window, gettext("Loading the playlist"), records,
                       [&](srv_long_press_t *progress) {
                           ctx.progress = progress;
                           playlist_plt_read(f, &report, on_record, &ctx);
                           srv_long_press_step(progress, records);
                       });
    fclose(f);
    if (ctx.silent) {
        /* Nothing of the file is taken, so opening it again loads it whole. */
        for (veltrox_lib_subclip_t *c : ctx.clips)
            playlist_item_clip_free(c);
        char name[INSTANCE_TEXT_SIZE + 16];
        snprintf(name, sizeof(name), "Library %s", app->srv.host);
        srv_silent_text(name, err, (size_t)err_len);
        fprintf(stderr, "%s\n", err);
        return -14;
    }
    if (!ctx.clips.empty()) {
        srvui_lock_guard guard(app);
        int n = (int)ctx.clips.size(), dropped = 0;
        ui_playlist_rels_insert_clips(app, ui_playlist_rels_after_last(app), ctx.clips.data(), n,
                                      &dropped);
        /* Behind the last used slot only empty slots are pushed: what fell
         * off the end are the file's last clips. */
        for (int i = n - dropped; i < n; i++)
            playlist_load_report_skip(&report, PLAYLIST_SKIP_FULL, ctx.lines[i]);
        for (int i = 0; i < n - dropped; i++) {
            std::string filled = filled_fields(ctx, (size_t)i);
            if (!filled.empty())
                playlist_load_report_partial(&report, ctx.lines[i], filled.c_str());
        }
        report.loaded = n - dropped;
        ui_playlist_rels_append(app, NULL, 1);
        ui_playlist_rels_redraw(app);
    }
    for (int line : ctx.no_room)
        playlist_load_report_skip(&report, PLAYLIST_SKIP_FULL, line);
    /* What did not fit is told, as the playout programs tell it. */
    playlist_load_report_text(&report, err, (size_t)err_len);
    return 0;
}

int _playlist_save_plt(instance_t *app, const char *filename, char *err, int err_len)
{
    std::vector<playlist_plt_item_t> items;
    {
        srvui_lock_guard guard(app);
        for (const auto &rel : app->playlist_rels) {
            const veltrox_lib_subclip_t *c = rel.c;
            if (!c)
                continue;
            playlist_plt_item_t item = {};
            strlcpy(item.id, c->parent->full, sizeof(item.id));
            strlcpy(item.title, c->title, sizeof(item.title));
            item.in = c->mark_in;
            item.dur = c->duration;
            item.player = 0; /* written as "1": the playout program's first channel */
            item.type = playlist_item_opts(c)->stop_mode;
            items.push_back(item);
        }
    }
    return playlist_plt_save_ex(filename, items.data(), (int)items.size(),
                                PLAYLIST_PLT_NO_TIMECODE, err, (size_t)err_len);
}

int ui_playlist_plt_complete(const char *chosen, char *dst, size_t size)
{
    return file_name_ext(chosen, "*.plt", dst, size);
}

/* The chosen name completed into filename, or false after telling the
 * operator why it cannot be used. */
static bool complete_or_refuse(GtkWidget *dialog, const char *title, const char *chosen,
                               char *filename, size_t size)
{
    if (ui_playlist_plt_complete(chosen, filename, size) == 0)
        return true;
    std::string msg = file_name_ext_refusal(chosen, "*.plt", size);
    ui_show_error(dialog, gettext(title), msg.c_str());
    return false;
}

int ui_playlist_open(instance_t *app)
{
    GtkWidget *dialog = file_dialog(app, "Open File", GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_OPEN);
    std::string chosen = run_dialog(dialog);
    int r = -1;
    if (!chosen.empty()) {
        /* Room for the open error around any name the chooser gives, its
         * reason last: the message box shortens it, never the buffer. */
        char filename[PATH_MAX], err[PATH_MAX + 256] = "";
        if (complete_or_refuse(dialog, "Playlist loading error", chosen.c_str(), filename,
                               sizeof(filename))) {
            r = _playlist_load_plt(app, filename, err, sizeof(err));
            /* A load that dropped records reports them too. */
            if (r || err[0])
                ui_show_error(dialog, gettext("Playlist loading error"), err);
            ui_playlist_rels_redraw(app);
        } else {
            r = -36;
        }
        remember_folder(app, chosen.c_str());
    }
    gtk_widget_destroy(dialog);
    return r;
}

int ui_playlist_save(instance_t *app)
{
    GtkWidget *dialog = file_dialog(app, "Save File", GTK_FILE_CHOOSER_ACTION_SAVE, GTK_STOCK_SAVE);
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
    std::string chosen = run_dialog(dialog);
    int r = -1;
    if (!chosen.empty()) {
        char filename[PATH_MAX], err[INSTANCE_TEXT_SIZE] = "";
        if (complete_or_refuse(dialog, "Playlist saving error", chosen.c_str(), filename,
                               sizeof(filename))) {
            r = _playlist_save_plt(app, filename, err, sizeof(err));
            if (r)
                ui_show_error(dialog, gettext("Playlist saving error"), err);
        } else {
            r = -36;
        }
        remember_folder(app, chosen.c_str());
    }
    gtk_widget_destroy(dialog);
    return r;
}
