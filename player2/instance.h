#ifndef PLAYER2_INSTANCE_H
#define PLAYER2_INSTANCE_H

/* The application record of VeltroxPlayer2UI and its life cycle:
 *
 *     app = instance_create(argc, argv);    options parsed, window built
 *     gtk_widget_show(app->window);         when the options named a channel
 *     instance_init(app);                   GTK thread, GDK lock held
 *     gtk_main();                           ends when the window is destroyed
 *     instance_release(app);
 *     instance_destroy(&app);
 *
 * Closing is two-staged: the first close request sets f_exit to 1 and starts
 * the stop thread, which stops every channel's status thread, sets f_exit to
 * 2 and only then destroys the window on the GTK thread. */

#include <gtk/gtk.h>
#include <pthread.h>

#include <atomic>

#include "events/veltroxbox_whois.h"
#include "common/library/library.h"
#include "common/settings/settings.h"
#include "common/srv/srv.h"
#include "player2/playlist.h"

#define INSTANCE_APP_NAME "VeltroxPlayer2UI"
#define INSTANCE_APP_VERSION "v1.2-343-g95bcf24"

#define INSTANCE_PLAYERS_MAX 4
#define INSTANCE_BUTTONS 19
#define INSTANCE_BLOCK_ICONS 8

struct instance_desc;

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

    struct instance_desc *app;

    /* The block last cued here: its first playlist index and its length
     * (0 never cued, -1 stopped, positive while cued). */
    int playlist_start;
    int playlist_length;
    /* The row that last showed this channel's remaining time, and that row's
     * event, held by a reference so the row is found again after rows above
     * it were inserted or deleted (NULL: none). */
    int prev_redraw;
    veltroxbox_event_t *prev_redraw_event;

    srv_settings_t *settings; /* the channel settings panel */
} player_t;

typedef struct instance_desc {
    int f_debug;

    GtkWidget *window;
    GtkTreeModel *playlist_model;
    GtkWidget *playlist_notebook;
    GtkWidget *playlist_sep_grid[INSTANCE_PLAYERS_MAX + 1]; /* [0] all channels, [i] channel i */
    GtkWidget *buttons[INSTANCE_BUTTONS];                   /* by control_buttons id */
    GtkWidget *status_label;
    GtkWidget *lcd1_timer;
    GtkWidget *play_label[3];    /* nothing playing, playing, paused */
    int play_label_actives[5];   /* [0..3] each channel's class, [4] the image shown */

    struct {
        player_t item[INSTANCE_PLAYERS_MAX];
        int count;
        pthread_mutex_t lock; /* recursive; taken after the playlist lock */
    } players;

    std::atomic<int> f_exit; /* 0 running, 1 closing, 2 closed */

    struct {
        playlist_item_t item[PLAYLIST_MAX_ITEMS];
        int count;
        int ver_curr, ver_prev;
        pthread_mutex_t lock; /* recursive */
        char *path;           /* last folder of the playlist dialogs, g_free'd */
        GdkPixbuf *block_icons[INSTANCE_BLOCK_ICONS];
    } playlist;

    struct {
        GtkWidget *free_space, *total_space, *free_space_p, *total_items;
        GdkPixbuf *icon;
    } lib_ui;

    library_t lib;

    struct {
        playlist_item_t item[PLAYLIST_CLIPBOARD_ITEMS];
        int count;
    } clipboard;

    player_t preview; /* "--io-preview": only srv.host and srv.url are used */

    struct {
        char port[260];
        void *ctx;
        int delay; /* frames */
    } p2t;

    guint clock_update_timer;
    pthread_t lib_stat_notify_th;
    int f_hide_console;
    int f_compact;
    veltroxbox_whois_meta_t whois;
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
} instance_t;

/* Parses the options into a new zeroed record and builds the window when
 * they name at least one channel; otherwise prints the usage and leaves
 * window NULL. Never NULL. */
instance_t *instance_create(int argc, char **argv);

/* On the GTK thread with the GDK lock held, the window shown: connects the
 * window, starts the client pool, the channels' status threads and the
 * clock. */
int instance_init(instance_t *app);

/* After gtk_main: joins the stop thread and releases what instance_init
 * started. */
int instance_release(instance_t *app);

/* Frees the record and clears the caller's pointer. */
int instance_destroy(instance_t **papp);

/* The stop thread of the two-staged close. */
void *instance_stop_wait(void *arg);

#endif
