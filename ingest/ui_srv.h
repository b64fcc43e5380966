#ifndef INGEST_UI_SRV_H
#define INGEST_UI_SRV_H

/* The channel panel of a sub-application: title, online icon, state text,
 * position display with its duration/timecode switch, crash record buttons,
 * clip name and the channel library's figures. It follows the channel's
 * status thread; every widget change runs on the GTK thread. */

#include <gtk/gtk.h>

#include <atomic>

#include "common/library/library.h"
#include "common/srv/srv.h"
#include "ingest/ui_srv_texts.h"

enum ui_srv_ctl_buttons {
    CTL_BTN_REC = 0,
    CTL_BTN_STOP = 1,
    CTL_BTN_REC2 = 2,
    CTL_BTN_REC_PAUSE = 3,
    CTL_BTN_REC_UNPAUSE = 4,
    CTL_BTN_LAST = 5,
};

/* Button sets: bit i shows ctl_bnt[i]. */
#define UI_SRV_BTN_IDLE 1
#define UI_SRV_BTN_RUNNING 2
#define UI_SRV_BTN_CUED 6
#define UI_SRV_BTN_RECORDING 10
#define UI_SRV_BTN_PAUSED 18

#define UI_SRV_HIGHLIGHT_MAX 128

typedef struct ui_srv_desc {
    std::atomic<int> f_new; /* 0: draw the next status even when unchanged */
    std::atomic<int> f_stop_asked; /* a stop not confirmed yet: the state text says so */
    srv_t *srv;
    GtkWidget *status;
    GtkWidget *led;
    GtkWidget *ctl_bnt[CTL_BTN_LAST];
    GtkWidget *clip;
    GtkWidget *online[2];
    GtkWidget *free_space, *free_space_p, *total_space, *total_items;
    GtkWidget *rec_label[REC_LABEL_LAST]; /* filled by the panel that holds it */
    GtkWidget *tc_switch[2];
    std::atomic<int> tc_switch_val; /* 0 duration, 1 timecode */
    struct {
        GdkColor c_bg, c_fg;
        GdkColor *p_bg, *p_fg; /* NULL: no colour configured */
        GtkWidget *bg[UI_SRV_HIGHLIGHT_MAX + 1], *fg[UI_SRV_HIGHLIGHT_MAX + 1];
        int f_shown; /* the lists wear the highlight colours (GTK thread) */
    } highlight;
    /* The texts last handed to the GTK thread (status thread): a status that
     * changed in what the panel does not show is not drawn again. */
    ui_srv_texts_t drawn;
    /* The texts last drawn, before a stop asked is told on them (GTK
     * thread): what the stop's press draws again at once. */
    ui_srv_texts_t shown;
    /* The library figures last drawn or handed off (under the panels'
     * figures lock): a poll that brings the same ones draws nothing. */
    struct {
        int f_valid, have, items;
        long long free_bytes, total_bytes;
    } lib_shown;
} ui_srv_t;

/* Builds the panel for the channel srv, titled with its title; returns the
 * frame. Highlight colours are set in ctx before. */
GtkWidget *ui_srv_create(GtkWidget *parent, srv_t *srv, ui_srv_t *ctx);

void ui_srv_show_ctl_btn(ui_srv_t *ctx, int mask);
void ui_srv_rec_label(ui_srv_t *ctx, int active);

/* Parses a colour name into the highlight; an empty or unknown name leaves
 * the default colours. */
void ui_srv_highlight_set(ui_srv_t *ctx, const char *fg, const char *bg);

/* The status callback (cookie: the panel), on the status thread. */
void ui_srv_status_received(srv_t *srv, veltrox_status_t *status, void *cookie, int f_new);

/* A stop asked for (on 1) and not confirmed yet, or confirmed (0): the
 * state text says so from the next status on. Any thread. */
void ui_srv_stop_asked(ui_srv_t *ctx, int on);

/* The stop's press: as ui_srv_stop_asked(ctx, 1), and the state text says
 * so at once on what the panel shows, before any server answers. GTK
 * thread. */
void ui_srv_stop_pressed(ui_srv_t *ctx);

/* Position display switch: 1 timecode, 0 duration; redraws with the next
 * status. GTK thread. */
void ui_srv_tc_switch(ui_srv_t *ctx, int val);

/* The library state callback (cookie: the panel): calls about one amend
 * entry (item given) are ignored; otherwise the figures of state (NULL: no
 * state, empty figures), directly on the GTK thread or through the
 * hand-off from the library state thread. */
void ui_srv_library_stat_update(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                                void *cookie, char *item);

/* The library figures; have 0 empties them. GTK thread. */
void ui_srv_library_figures(ui_srv_t *ctx, int have, long long free_bytes, long long total_bytes,
                            int items);

/* Draws worked-out texts at once, the state text telling a stop asked
 * when there is one. GTK thread. */
void ui_srv_draw(ui_srv_t *ctx, const ui_srv_texts_t *texts);

#endif
