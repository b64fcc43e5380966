#ifndef VELTROX_COMMON_SUBCLIP_DIALOG_PRIV_H
#define VELTROX_COMMON_SUBCLIP_DIALOG_PRIV_H

/* The editor's record and the parts its files share; tests reach the
 * record of an open editor through subclip_dialog_of(). */

#include "common/subclip/subclip_calc.h"
#include "common/subclip/subclip_dialog.h"
#include "common/subclip/subclip_own.h"
#include "common/ui_tools.h"

#include <mutex>

/* Widget slots; a mode leaves the slots of widgets it does not build empty. */
enum {
    ENTRY_MARK_IN = 1,
    ENTRY_MARK_OUT = 2,
    ENTRY_CURR = 3,
    ENTRY_TITLE = 4,
    ENTRY_SPEED = 6,
    ENTRY_GOTO_MARK_IN = 7,
    ENTRY_SET_MARK_IN = 8,
    ENTRY_GOTO_MARK_OUT = 9,
    ENTRY_SET_MARK_OUT = 10,
    ENTRY_TIMELINE = 11,
    ENTRY_CTL_FAST_REV = 12,
    ENTRY_CTL_STEP_REV = 13,
    ENTRY_CTL_PAUSE = 14,
    ENTRY_CTL_PLAY = 15,
    ENTRY_CTL_FAST_FWD = 16,
    ENTRY_CTL_STEP_FWD = 17,
    ENTRY_CTL_ONE_SEC_MINUS = 18,
    ENTRY_CTL_ONE_SEC_PLUS = 19,
    ENTRY_SUBCLIPS_LIST = 20,
    ENTRY_LAST = 21
};

enum {
    BUTTON_GOTO_MARKIN = 1,
    BUTTON_GOTO_MARKOUT,
    BUTTON_MARKIN,
    BUTTON_MARKOUT,
    BUTTON_ONE_SEC_MINUS,
    BUTTON_ONE_SEC_PLUS,
    BUTTON_PLAY,
    BUTTON_PAUSE,
    BUTTON_SPEED_DOWN,
    BUTTON_SPEED_UP,
    BUTTON_STEP_BACK,
    BUTTON_STEP_FORWARD,
    BUTTON_SUBCLIP_ADD,
    BUTTON_SUBCLIP_SAVE,
    BUTTON_SUBCLIP_UNDO,
    BUTTON_SUBCLIP_DELETE
};

/* Columns of the subclip list. */
enum {
    SUBCLIPS_COLUMN_IN = 0,
    SUBCLIPS_COLUMN_OUT,
    SUBCLIPS_COLUMN_DUR,
    SUBCLIPS_COLUMN_TITLE,
    SUBCLIPS_COLUMN_DATA, /* the row's own copy of a subclip record */
    SUBCLIPS_COLUMN_BG_SET,
    SUBCLIPS_COLUMN_BG,
    SUBCLIPS_COLUMN_FG_SET,
    SUBCLIPS_COLUMN_FG
};

/* Frames of the clip in one second of the transport's jumps, whatever the
 * timecode mode. */
#define SUBCLIP_ONE_SEC 25

extern const ui_column_desc_t library_subclips_columns[];

struct subclip_dialog_desc {
    int f_ro;
    int f_dirty;        /* unsaved mark changes of the edited subclip */
    int timecode;       /* display offset in frames */
    int subclips_cnt;   /* next index given to an added subclip */
    int subclips_dirty; /* list changes */
    srv_t *srv;
    veltrox_lib_subclip_t *subclip;
    veltrox_lib_subclip_t **subclips; /* the caller's list, or NULL: no list */
    GtkWidget *entries[ENTRY_LAST];

    /* The cookie of the clip the editor appended, by which it knows its
     * clip among the channel's; empty when the caller cued the channel
     * (SUBCLIP_VIEW_CUED), whose clip is whichever is current. */
    char own_cookie[SUBCLIP_OWN_COOKIE_SIZE];
    int own_sent; /* its append was sent (answered or not) */

    /* Written by the status thread, read by the GTK thread. */
    std::mutex status_lock;
    int status_here;
    veltrox_status_t status;
    int own_here; /* the latest status is of the editor's clip, current */
    int own_pos;  /* the clip position of the last such status */
    int own_idx;  /* its index on the channel, -1 when not known */

    int f_list;         /* a list was given */
    GtkWidget *dialog;
    GtkListStore *store;
    subclip_rate_t rate;
    int whole;          /* the clip in clip frames */
    int status_cb_idx;  /* -1: no callback registered */
    subclip_dialog_save_cb save; /* NULL: Save only closes */
    void *save_data;
};

/* The record of the open editor behind dialog, or NULL. */
subclip_dialog_t *subclip_dialog_of(GtkWidget *dialog);

/* The position the channel last gave of the editor's clip (the last one
 * known, when another clip or none is current now), and the last status's
 * speed. */
int subclip_dialog_clip_pos(subclip_dialog_t *dlg);
double subclip_dialog_speed(subclip_dialog_t *dlg);

/* Whether a status is one of the editor's clip: answered, and current the
 * clip the editor appended (any clip in SUBCLIP_VIEW_CUED). */
bool subclip_dialog_status_is_own(const subclip_dialog_t *dlg, const veltrox_status_t *status);

/* For a press that takes the position of the editor's clip: 0 with it in
 * *pos when the latest status is of that clip; otherwise the operator is
 * told that `what` (as "The mark-in") was not taken, and -2. GTK thread. */
int subclip_dialog_own_pos(subclip_dialog_t *dlg, const char *what, int *pos);

/* The channel's index of the editor's clip, found again in the channel's
 * list unless the latest status is of it: 0 with it in *idx; otherwise
 * the operator is told (a silent channel with the "Not answering" box) and
 * a negative number returned. GTK thread. */
int subclip_dialog_own_idx(subclip_dialog_t *dlg, const char *what, int *idx);

/* Transport (subclip_dialog_ctl.cpp). */
int subclip_dialog_told(subclip_dialog_t *dlg, int r);
void subclip_dialog_seek(subclip_dialog_t *dlg, int frames);
void subclip_dialog_play(subclip_dialog_t *dlg, double speed);
void subclip_dialog_fast(subclip_dialog_t *dlg, int dir);
void subclip_dialog_button(subclip_dialog_t *dlg, int id);
gboolean subclip_dialog_key(GtkWidget *w, GdkEventKey *event, gpointer data);
void subclip_dialog_connect_entries(subclip_dialog_t *dlg);

/* Display. */
void subclip_dialog_show_marks(subclip_dialog_t *dlg, int f_form_a);
void subclip_dialog_show_title(subclip_dialog_t *dlg);
void subclip_dialog_focus_timeline(subclip_dialog_t *dlg);

/* Status (subclip_dialog_status.cpp). */
void srv_status_received(srv_t *srv, veltrox_status_t *status, void *cookie, int f_new);
gboolean srv_status_update_cb(gpointer data);

/* The list (subclip_dialog_list.cpp). */
GtkWidget *subclip_dialog_list_create(subclip_dialog_t *dlg);
void subclip_dialog_list_fill(subclip_dialog_t *dlg);
/* 0 done; -22 when the range holds no frame (the operator is told). */
int subclip_dialog_list_add(subclip_dialog_t *dlg);
int subclip_dialog_list_save(subclip_dialog_t *dlg);
void subclip_dialog_list_undo(subclip_dialog_t *dlg);
void subclip_dialog_list_delete(subclip_dialog_t *dlg);
/* The rows' records as a new NULL-terminated array (NULL only when it could
 * not be allocated); the rows keep the records, the caller frees only the
 * array. */
veltrox_lib_subclip_t **subclip_dialog_list_peek(subclip_dialog_t *dlg);
/* The rows' records as a new NULL-terminated list; the store lets go of them. */
veltrox_lib_subclip_t **subclip_dialog_list_take(subclip_dialog_t *dlg);
/* 0, or -22 after telling the operator that the range is empty. */
int subclip_dialog_check_range(subclip_dialog_t *dlg);

#endif
