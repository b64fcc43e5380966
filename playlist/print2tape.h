#ifndef PLAYLIST_PRINT2TAPE_H
#define PLAYLIST_PRINT2TAPE_H

/* Print to tape: a block of the playlist is played out on its channel while
 * a VTR cabled to the channel's output records it. The "Print to tape"
 * dialog shows the VTR's panel; GO cues the block and starts a worker that
 * either inserts at a typed tape timecode (edit mode) or rewinds, presets
 * the timecode to zero and records from the start of the block (simple
 * mode), then supervises until the VTR or the channel stops. Closing the
 * dialog ends everything, from a finishing thread.
 *
 * Written once for both playout programs: each passes its record, button
 * ids, settings and GO picture through print2tape_host_t. */

#include "common/ui_tools.h"
#include "common/ui_vtr/ui_vtr.h"
#include "common/vtr/vtr_srv.h"
#include "playlist/print2tape_watch.h"

#include <gtk/gtk.h>
#include <pthread.h>
#include <stddef.h>

#include <atomic>

/* The phases' waits; tests shorten them. */
typedef struct print2tape_durations_desc {
    int after_stop_ms;       /* after the first STOP */
    int edit_test_ms;        /* after the edit presets, before reading bit 520 */
    int edit_poll_ms;        /* polls for the IN point */
    int edit_polls;          /* polls before the preroll error */
    int rewind_start_ms;     /* after REWIND, before watching its bit */
    int poll_ms;             /* rewind and timecode polls */
    int tc_settle_ms;        /* after the timecode stood still */
    int frame_ms;            /* one frame of "--p2t-delay" */
    int supervise_edit_ms;   /* first pause of the supervision, edit mode, from PLAY */
    int supervise_simple_ms; /* the same, simple mode, from RECORD */
    int supervise_every_ms;  /* between two checks */
    int deck_answer_ms;      /* a deck that missed a reply has this long to answer its status again */
} print2tape_durations_t;

extern const print2tape_durations_t print2tape_durations_default;

/* What a program lends the dialog. */
typedef struct print2tape_host_desc {
    void *app;
    GtkWidget *window; /* the main window */
    const char *port;  /* the VTR's device path */
    int delay;         /* frames between PLAY and RECORD (simple), or early start (edit) */
    int button_cue, button_play, button_stop;
    /* The program's control operation on the GTK thread: negative when it failed. */
    int (*route)(void *app, int button);
    /* The selected block's channel URL; negative when there is none. */
    int (*block_url)(void *app, char *url, size_t size);
    const print2tape_durations_t *durations; /* NULL: the real ones */
    const guint8 *go_image; /* the GO button's inline picture, from the program's pictures */
} print2tape_host_t;

typedef struct print2tape_desc {
    print2tape_host_t host;
    print2tape_durations_t t;
    char port[260];

    GtkWidget *dlg, *box, *tc_entry, *go_button, *msg;
    ui_button_desc_t go_row; /* the GO button keeps a pointer to its row */
    struct {
        vtr_srv_t *ctx;
        ui_vtr_t ui;
    } vtr;
    struct {
        std::atomic<int> f_running; /* 0 never started, 1 running, -1 ended */
        std::atomic<int> f_abort;
        std::atomic<int> f_failed; /* the print ended on an error, still shown */
        /* GO found the deck just missed a reply, its bits not given since:
         * the worker judges its readiness first, once it gives them */
        int f_unjudged;
        pthread_t th;
        int tc_hist_data[1000];
        int tc_hist_len;
        char player_url[260];
        char start_tc[260];
        print2tape_watch_t watch; /* the block's playout since PLAY */
        char tape_note[400];      /* what the tape holds after a failed print, "" else */
    } fsm;
    struct {
        std::atomic<int> f_running;
        std::atomic<int> f_done;
        pthread_t th;
    } finish;
} print2tape_t;

/* Builds and shows the dialog and starts its VTR service (GTK thread). The
 * record lives until the dialog is destroyed. */
print2tape_t *print2tape(const print2tape_host_t *host);

/* The GO button's work (GTK thread). */
void print2tape_go(print2tape_t *ctx);

/* The start timecode entry's sensitivity; f_lock set: from a worker. */
void print2tape_control_enable(print2tape_t *ctx, int f_lock, int en);

/* Frames of a typed start timecode, -1 for text without a digit (simple
 * mode), -22 for digits that do not read as a timecode. */
int print2tape_start_frames(const char *text);

#endif
