#ifndef PLAYLIST_PLAYOUT_H
#define PLAYLIST_PLAYOUT_H

/* The part of an application record that both playout programs share: the
 * channels, the playlist and clipboard bookkeeping, the main window's
 * widgets and the shell's flags. Each program's record derives from
 * playout_with<its item record>, which holds the item arrays and binds
 * them here, so the shared modules run on either program's records through
 * the record adapter below and never see the item type. */

#include <gtk/gtk.h>
#include <pthread.h>
#include <stddef.h>

#include <atomic>

#include "common/library/library.h"
#include "common/library/library_stat_thread.h"
#include "common/settings/settings.h"
#include "common/srv/srv.h"
#include "common/ui_busy.h"
#include "common/ui_tools.h"
#include "playlist/playlist_block.h"

#define PLAYOUT_PLAYERS_MAX 4
#define PLAYOUT_BUTTONS 21 /* button slots by id, the larger program's count */
#define PLAYOUT_BLOCK_ICONS 8

#define PLAYLIST_MAX_ITEMS 1024
#define PLAYLIST_CLIPBOARD_ITEMS 10240

/* Bit 1 of an item's error: its last cue failed. */
#define PLAYLIST_ITEM_ERROR_CUE 2

/* What the shared modules need to know of a program's item record. The
 * records are plain memory moved with memcpy; clone and release look after
 * what a record owns (nothing, for a flat record). */
typedef struct playlist_record_desc {
    size_t size;
    /* dst becomes a copy of src owning its own resources: 0, or -12. */
    int (*clone)(void *dst, const void *src);
    void (*release)(void *item);
    /* A playlist_item_type_t; set_type writes one. */
    int (*type)(const void *item);
    void (*set_type)(void *item, int type);
    /* The channel index the item names, -1 when it names none; set_channel
     * names channel idx. */
    int (*channel)(const void *item);
    void (*set_channel)(void *item, int idx);
    /* Offsets of the int fields every record has. */
    size_t int_idx; /* position in the channel's server playlist after a cue */
    size_t error;   /* bit flags; non-zero rows are drawn red */
    size_t del;     /* source row of a drag that moves it */
    /* A reference that finds a record again after rows above it were
     * inserted or deleted (the playing row): row_ref takes one (NULL when
     * the record has none), row_unref drops it and clears the holder,
     * row_is tells whether item is the record held. Records without these
     * (NULL hooks) are found by their last index alone. */
    void *(*row_ref)(void *item);
    void (*row_unref)(void **ref);
    int (*row_is)(const void *item, const void *ref);
    /* The clip name the item is cued under, which the server reports for
     * the clip on air (NULL: rows are matched by their index alone). */
    const char *(*clip_name)(const void *item);
} playlist_record_t;

struct playout_desc;

/* One playout channel; the channel's letter is 'A' + idx. */
typedef struct player_desc {
    int idx;
    char title[260];
    srv_t srv;

    /* The channel panel (main window). */
    GtkWidget *label_status, *label_state, *label_tc_cur, *label_tc_rem, *label_clip,
        *label_items_count;
    GtkWidget *icons_status[2]; /* [0] offline, [1] online */
    GtkWidget *main_frame;

    struct playout_desc *app;

    /* The block last cued here: its first playlist index and its length
     * (0 never cued, -1 stopped, positive while cued). */
    int playlist_start;
    int playlist_length;
    /* The row that last showed this channel's remaining time, and the
     * record's reference (playlist_record_t.row_ref) so the row is found
     * again after rows above it were inserted or deleted (NULL: none). */
    int prev_redraw;
    void *prev_redraw_ref;

    srv_settings_t *settings; /* the channel settings panel */

    /* The cued row whose insert got no answer (control_silent): its row,
     * its clip name and its place in the channel's list, read back once the
     * channel answers again. Written under the playlist and players locks;
     * f_pending set while the read-back is due. */
    struct {
        std::atomic<int> f_pending;
        int row;
        int pos;
        char name[260];
    } unknown;
} player_t;

/* The playlist's bookkeeping; the items themselves are the program's. */
typedef struct playout_playlist_desc {
    int count;
    int ver_curr, ver_prev;
    pthread_mutex_t lock; /* recursive */
    char *path;           /* last folder of the playlist dialogs, g_free'd */
    GdkPixbuf *block_icons[PLAYOUT_BLOCK_ICONS];
} playout_playlist_t;

typedef struct playout_clipboard_desc {
    int count;
} playout_clipboard_t;

struct playlist_input_desc;

/* The program's side of the shared operations: its rows, which show what
 * the operations changed, its status line, its file formats, its channel
 * panel's pictures, its keys and its library drops. */
typedef struct playout_view_desc {
    int idx_column; /* the list store's column of the item's playlist index */
    void (*draw)(struct playout_desc *app);
    void (*draw_item)(struct playout_desc *app, int idx);
    void (*select_item)(struct playout_desc *app, int idx);
    void (*set_status)(struct playout_desc *app, const char *text);
    /* The playlist file formats, ended by a row of NULLs. */
    const struct ui_playlist_io_funcs *io;

    /* The list store's columns (ended by index -1) and the row fill of
     * item idx, under the playlist lock. */
    const ui_column_desc_t *columns;
    void (*store_set)(struct playout_desc *app, int idx, GtkListStore *store, GtkTreeIter *iter);
    int rem_column;    /* remaining time of the playing item */
    int ch_column;     /* channel letter, hidden on the channel pages */
    int bg_set_column; /* then the background, foreground-set and foreground columns */

    /* The channel panel's inline pictures: [0] offline, [1] online. */
    const guint8 *status_icons[2];

    /* The keys and double clicks of the playlist views. */
    const struct playlist_input_desc *input;

    /* A record on channel "A" in the zeroed record from a library row:
     * the subclip when set, else the item. 0, or negative when the row
     * makes none (the record then owns nothing). */
    int (*library_row)(struct playout_desc *app, const veltrox_lib_item_t *item,
                       const veltrox_lib_subclip_t *subclip, void *record);

    /* draw_item for a change that leaves every row's type and channel as
     * they were (a cue's marks), so a run over a block stays linear in its
     * length; NULL: draw_item. */
    void (*draw_item_same_blocks)(struct playout_desc *app, int idx);
} playout_view_t;

typedef struct playout_desc {
    int f_debug;

    GtkWidget *window;
    GtkTreeModel *playlist_model;
    GtkWidget *playlist_notebook;
    GtkWidget *playlist_sep_grid[PLAYOUT_PLAYERS_MAX + 1]; /* [0] all channels, [i] channel i */
    GtkWidget *buttons[PLAYOUT_BUTTONS];                   /* by the program's button id */
    GtkWidget *status_label;
    /* A press's run of many server calls (a cue): its read-out sits at the
     * status line's end; presses that would change the playlist or a
     * channel are refused while it is on. */
    ui_busy_t busy;
    GtkWidget *lcd1_timer;
    GtkWidget *play_label[3];  /* nothing playing, playing, paused */
    int play_label_actives[5]; /* [0..3] each channel's class, [4] the image shown */

    struct {
        player_t item[PLAYOUT_PLAYERS_MAX];
        int count;
        pthread_mutex_t lock; /* recursive; taken after the playlist lock */
    } players;

    std::atomic<int> f_exit; /* 0 running, 1 closing, 2 closed */

    /* A state's figures as the library statistics labels show them. */
    struct lib_figures {
        int f_state;
        int total_items;
        int64_t total_space, free_space;
        bool operator==(const lib_figures &o) const
        {
            return f_state == o.f_state && total_items == o.total_items &&
                   total_space == o.total_space && free_space == o.free_space;
        }
    };

    struct {
        GtkWidget *free_space, *total_space, *free_space_p, *total_items;
        GdkPixbuf *icon;
        struct {
            int f_set;
            lib_figures figures;
        } shown; /* written by the statistics callback's thread only */
    } lib_ui;

    library_t lib;

    struct {
        char port[260];
        void *ctx;
        int delay; /* frames */
    } p2t;

    library_stat_thread_t lib_stat_notify_th;
    int f_hide_console;
    int f_compact;
    int f_single_instance;
    char playing_item_color[2][32]; /* foreground, background; empty means none */
    pthread_t th_stop_wait;
    char window_title[260];

    /* Colours of a recording channel's frame. */
    struct {
        GdkColor c_bg, c_fg;
        GdkColor *p_bg, *p_fg; /* &c_bg, &c_fg once parsed, else NULL */
        char bg[128], fg[128];
    } highlight;

    /* Bound by playout_with: the program's items and how to treat them. */
    const playlist_record_t *rec;
    const playout_view_t *view;
    playout_playlist_t *list;
    unsigned char *items;
    playout_clipboard_t *clip;
    unsigned char *clip_items;
} playout_t;

/* Item idx of the playlist, and of the clipboard. */
static inline void *playout_item(playout_t *app, int idx)
{
    return app->items + (size_t)idx * app->rec->size;
}
static inline void *playout_clip_item(playout_t *app, int idx)
{
    return app->clip_items + (size_t)idx * app->rec->size;
}

/* An int field of a record at the adapter's offset. */
static inline int *playout_field(void *item, size_t offset)
{
    return reinterpret_cast<int *>(static_cast<unsigned char *>(item) + offset);
}

/* Each program names its record's adapter and row hooks by specialising
 * these for its item type. */
template <class Item> const playlist_record_t *playlist_record_of();
template <class Item> const playout_view_t *playout_view_of();

/* The program's record: its items beside the shared bookkeeping, bound on
 * construction (also when value-initialised, which zeroes the rest). */
template <class Item> struct playout_with : playout_desc {
    struct : playout_playlist_t {
        Item item[PLAYLIST_MAX_ITEMS];
    } playlist;
    struct : playout_clipboard_t {
        Item item[PLAYLIST_CLIPBOARD_ITEMS];
    } clipboard;

    playout_with()
    {
        rec = playlist_record_of<Item>();
        view = playout_view_of<Item>();
        list = &playlist;
        items = reinterpret_cast<unsigned char *>(playlist.item);
        clip = &clipboard;
        clip_items = reinterpret_cast<unsigned char *>(clipboard.item);
    }
    playout_with(const playout_with &) = delete;
    playout_with &operator=(const playout_with &) = delete;
};

#endif
