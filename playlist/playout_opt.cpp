/*
 * Parses the options both playout programs share into the record and the preview connection, and
 * hands ids from PLAYOUT_OPT_PROGRAM upward to the program's own handler. playout_opt merges the
 * shared table with the program's rows into one getopt table ended by a zero row. opts_parse then
 * feeds each option to playout_option and each option file to the program's parser through
 * playout_option_file. The playout_opt_t travels through void pointers and carries the record, the
 * preview and the program's callbacks and context.
 */
#include "playlist/playout_opt.h"

#include <getopt.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>
#include <vector>

#include "client/strl.h"
#include "common/opts_file.h"
#include "common/settings/settings_amap_presets.h"

namespace {

// Ids start at 256, beyond any single-byte short option character, so they cannot collide with
// "h".
enum playout_opt_id {
    OPT_DEBUG = 256,
    OPT_TC_MODE,
    OPT_LIB,
    OPT_IO,
    OPT_IO_TITLE,
    OPT_IO_PREVIEW,
    OPT_P2T_PORT,
    OPT_P2T_DELAY,
    OPT_HIDE_CONSOLE,
    OPT_AUDIO_MAP_PRESETS,
    OPT_HELP,
    OPT_COMPACT,
    OPT_LIB_NO_THUMBS,
    OPT_SINGLE_INSTANCE,
    OPT_PLAYING_ITEM_COLOR,
    OPT_WINDOW_TITLE,
};

// Has no zero row of its own; playout_opt copies it and appends the terminator after the program's
// rows.
const struct option playout_long_options[] = {
    {"debug", no_argument, NULL, OPT_DEBUG},
    {"tc-mode", required_argument, NULL, OPT_TC_MODE},
    {"lib", required_argument, NULL, OPT_LIB},
    {"io", required_argument, NULL, OPT_IO},
    {"io-title", required_argument, NULL, OPT_IO_TITLE},
    {"io-preview", required_argument, NULL, OPT_IO_PREVIEW},
    {"p2t-port", required_argument, NULL, OPT_P2T_PORT},
    {"p2t-delay", required_argument, NULL, OPT_P2T_DELAY},
    {"hide-console", no_argument, NULL, OPT_HIDE_CONSOLE},
    {"audio-map-presets", required_argument, NULL, OPT_AUDIO_MAP_PRESETS},
    {"help", no_argument, NULL, OPT_HELP},
    {"compact", no_argument, NULL, OPT_COMPACT},
    {"lib-no-thumbs", no_argument, NULL, OPT_LIB_NO_THUMBS},
    {"single-instance", no_argument, NULL, OPT_SINGLE_INSTANCE},
    {"playing-item-color", required_argument, NULL, OPT_PLAYING_ITEM_COLOR},
    {"window-title", required_argument, NULL, OPT_WINDOW_TITLE},
};

// Keeps the shared ids below the program's, so the default case can tell a program option by its
// id alone.
static_assert(OPT_WINDOW_TITLE < PLAYOUT_OPT_PROGRAM, "the program's option ids come after these");

/* Adds a channel in the next free slot; 1 when all four are taken,
 * OPTS_OPTION_UNKNOWN when its address does not fit. */
int add_player(playout_t *app, const char *hostport)
{
    // count is both the number of channels and the next free slot, so channels fill in
    // command-line order.
    if (app->players.count >= PLAYOUT_PLAYERS_MAX) {
        fprintf(stderr, "ERROR: too many --io options, at most %d channels [%s]\n",
                PLAYOUT_PLAYERS_MAX, hostport);
        return 1;
    }
    player_t *player = &app->players.item[app->players.count];
    // count is raised only after the address is accepted, so a refused address leaves the slot for
    // the next --io.
    if (opts_set_server(player->srv.host, sizeof(player->srv.host), player->srv.url,
                        sizeof(player->srv.url), hostport))
        return OPTS_OPTION_UNKNOWN;
    // idx and app let code given only the player find its position and its record.
    player->idx = app->players.count;
    player->app = app;
    app->players.count++;
    return 0;
}

/* "#RRGGBB:#RRGGBB": the foreground and background of the playing row. */
int set_playing_item_color(playout_t *app, const char *colors)
{
    // Exactly 15 characters: two 7-character colours and the separator, as in "#FF00FF:#0000FF".
    if (strlen(colors) != 15) {
        fprintf(stderr,
                "ERROR! wrong format for --playing-item-color [%s]. please specify "
                "--playing-item-color=\"#FF00FF:#0000FF\"\n",
                colors);
        return 1;
    }
    // %.7s takes characters 0 to 6 as the foreground and 8 to 14 as the background, skipping index
    // 7; "#FF00FF:#0000FF" gives "#FF00FF" and "#0000FF".
    snprintf(app->playing_item_color[0], sizeof(app->playing_item_color[0]), "%.7s", colors);
    snprintf(app->playing_item_color[1], sizeof(app->playing_item_color[1]), "%.7s", colors + 8);
    return 0;
}

/* One option of the command line or of an option file. */
int playout_option(int c, void *opt)
{
    const playout_opt_t *o = static_cast<const playout_opt_t *>(opt);
    playout_t *app = o->app;
    switch (c) {
    case OPT_DEBUG:
        // Counted, so repeating --debug raises it; playout_main_options only tests it for
        // non-zero.
        app->f_debug++;
        break;
    case OPT_TC_MODE:
        opts_tc_mode(optarg);
        break;
    case OPT_LIB:
        return opts_set_server(app->lib.host, sizeof(app->lib.host), app->lib.url,
                               sizeof(app->lib.url), optarg);
    case OPT_IO:
        return add_player(app, optarg);
    case OPT_IO_TITLE:
        // Titles the channel added last, so --io-title must follow its --io; before any --io it is
        // ignored.
        if (app->players.count)
            strlcpy_utf8(app->players.item[app->players.count - 1].title, optarg,
                     sizeof(app->players.item[0].title));
        break;
    case OPT_IO_PREVIEW:
        return opts_set_server(o->preview->host, sizeof(o->preview->host), o->preview->url,
                               sizeof(o->preview->url), optarg);
    case OPT_P2T_PORT:
        return opts_path(app->p2t.port, sizeof(app->p2t.port), optarg);
    case OPT_P2T_DELAY: {
        /* A negative delay would start the recording before its frames. */
        long delay = atol(optarg);
        // atol gives 0 for non-numeric text; "-5" becomes 0, and where long is wider than int,
        // "3000000000" becomes INT_MAX.
        app->p2t.delay = delay < 0 ? 0 : delay > INT_MAX ? INT_MAX : (int)delay;
        break;
    }
    case OPT_HIDE_CONSOLE:
        app->f_hide_console = 1;
        break;
    case OPT_AUDIO_MAP_PRESETS:
        /* A second file is refused and a missing one made at the first
         * save: neither stops the program. */
        setting_amap_add_preset(optarg);
        break;
    case OPT_COMPACT:
        // Counted like --debug; the window only tests it for non-zero.
        app->f_compact++;
        break;
    case OPT_LIB_NO_THUMBS:
        app->lib.f_no_thumbs = 1;
        break;
    case OPT_SINGLE_INSTANCE:
        app->f_single_instance = 1;
        break;
    case OPT_PLAYING_ITEM_COLOR:
        if (set_playing_item_color(app, optarg))
            return 1;
        break;
    case OPT_WINDOW_TITLE:
        strlcpy_utf8(app->window_title, optarg, sizeof(app->window_title));
        break;
    default:
        // A program id counts as handled only when its handler returns 0; a refused one falls
        // through to the unknown result.
        if (c >= PLAYOUT_OPT_PROGRAM && o->program_option &&
            o->program_option(c, optarg, o->ctx) == 0)
            break;
        /* "--help", "-h" and any option not in the table */
        return OPTS_OPTION_UNKNOWN;
    }
    return 0;
}

/* Option files go to the program's parser, with the program's record. */
int playout_option_file(int argc, char **argv, void *opt)
{
    const playout_opt_t *o = static_cast<const playout_opt_t *>(opt);
    return o->file(argc, argv, o->ctx);
}

} // namespace

int playout_opt(int argc, char **argv, const playout_opt_t *o)
{
    // Built on each call so the program's rows can be appended; it must outlive opts_parse, which
    // reads the table through options.data().
    std::vector<struct option> options(std::begin(playout_long_options),
                                       std::end(playout_long_options));
    // Copies the program's rows up to the first with a NULL name; a NULL program_options adds
    // none.
    for (const struct option *p = o->program_options; p && p->name; p++)
        options.push_back(*p);
    options.push_back(option{NULL, 0, NULL, 0});
    // The const is cast away only to pass o through the void pointer; both callbacks read it back
    // as const.
    return opts_parse(argc, argv, "h", options.data(), playout_option,
                      const_cast<playout_opt_t *>(o), playout_option_file);
}

void playout_usage(void)
{
    fprintf(stderr, "Usage:\n"
                    "\t--lib=<HOST:PORT>  Library instance connection: Host:port\n"
                    "\t--io=<HOST:PORT>   Player instance connection: Host:port\n");
}
