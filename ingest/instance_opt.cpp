/*
 * Turns long options into settings of one instance_t: instance_opt gives the option table and
 * instance_option to opts_parse, and opts_from_file_cb brings options read from files back along
 * the same path onto the same record. Options for a sub-application or a profile act on the entry
 * added last, so order matters: --add-ingest before --vtr and its companions, either --add-ingest
 * or --add-schedule before --io, --add-schedule before --service and --dur-step, and
 * --profile-name before --profile-mode or --profile-enc.
 */
#include "ingest/instance_opt.h"

#include <ctype.h>
#include <getopt.h>
#include <limits.h>
#include <stdio.h>

#include "client/strl.h"
#include "common/opts_file.h"
#include "common/settings/settings_amap_presets.h"

namespace {

// Ids start at 256, above any single-byte value getopt returns for a short option, so a long
// option's id can never be taken for one.
enum instance_opt_id {
    OPT_DEBUG = 256,
    OPT_LIB,
    OPT_ADD_INGEST,
    OPT_ADD_SCHEDULE,
    OPT_IO,
    OPT_IO_TITLE,
    OPT_VTR,
    OPT_VTR_TITLE,
    OPT_VTR_DELAY,
    OPT_VTR_PREROLL,
    OPT_VTR_VITC,
    OPT_VTR_SENSE_PREROLL,
    OPT_VTR_PREROLL_FAILS,
    OPT_SERVICE,
    OPT_DUR_STEP,
    OPT_IO_PREVIEW,
    OPT_COLOR_FIRST, /* ROW_COLORS_CNT options, in row_colors order */
    // The colour ids form one block that instance_option's default case maps back to a row_colors
    // slot by subtraction; the ids after it shift when ROW_COLORS_CNT changes but never overlap
    // the block.
    OPT_COLOR_LAST = OPT_COLOR_FIRST + ROW_COLORS_CNT - 1,
    OPT_PROFILE_NAME,
    OPT_PROFILE_MODE,
    OPT_PROFILE_ENC,
    OPT_HIDE_CONSOLE,
    OPT_LIB_CAP_LIMIT,
    OPT_AUDIO_MAP_PRESETS,
    OPT_LIB_NO_THUMBS,
    OPT_SINGLE_INSTANCE,
    OPT_RECORDING_HIGHLIGHT_FG,
    OPT_RECORDING_HIGHLIGHT_BG,
    OPT_WINDOW_TITLE,
    OPT_DISABLE_REC_COUPLER,
};

// With the flag field NULL, getopt_long returns each entry's val, which reaches instance_option as
// c; the all-zero entry ends the table for getopt_long and for option_name's walk.
const struct option instance_long_options[] = {
    {"debug", no_argument, NULL, OPT_DEBUG},
    {"lib", required_argument, NULL, OPT_LIB},
    {"add-ingest", required_argument, NULL, OPT_ADD_INGEST},
    {"add-schedule", required_argument, NULL, OPT_ADD_SCHEDULE},
    {"io", required_argument, NULL, OPT_IO},
    {"io-title", required_argument, NULL, OPT_IO_TITLE},
    {"vtr", required_argument, NULL, OPT_VTR},
    {"vtr-title", required_argument, NULL, OPT_VTR_TITLE},
    {"vtr-delay", required_argument, NULL, OPT_VTR_DELAY},
    {"vtr-preroll", required_argument, NULL, OPT_VTR_PREROLL},
    {"vtr-vitc", no_argument, NULL, OPT_VTR_VITC},
    {"vtr-sense-preroll", no_argument, NULL, OPT_VTR_SENSE_PREROLL},
    {"vtr-preroll-fails", required_argument, NULL, OPT_VTR_PREROLL_FAILS},
    {"service", required_argument, NULL, OPT_SERVICE},
    {"dur-step", required_argument, NULL, OPT_DUR_STEP},
    {"io-preview", required_argument, NULL, OPT_IO_PREVIEW},
    {"color-bg-ingest-inval", required_argument, NULL, OPT_COLOR_FIRST + ROW_COLOR_BG_INVAL},
    {"color-fg-ingest-inval", required_argument, NULL, OPT_COLOR_FIRST + ROW_COLOR_FG_INVAL},
    {"color-bg-ingest-exact", required_argument, NULL, OPT_COLOR_FIRST + ROW_COLOR_BG_EXACT},
    {"color-fg-ingest-exact", required_argument, NULL, OPT_COLOR_FIRST + ROW_COLOR_FG_EXACT},
    {"color-bg-ingest-exist", required_argument, NULL, OPT_COLOR_FIRST + ROW_COLOR_BG_EXIST},
    {"color-fg-ingest-exist", required_argument, NULL, OPT_COLOR_FIRST + ROW_COLOR_FG_EXIST},
    {"color-bg-ingest-other", required_argument, NULL, OPT_COLOR_FIRST + ROW_COLOR_BG_OTHER},
    {"color-fg-ingest-other", required_argument, NULL, OPT_COLOR_FIRST + ROW_COLOR_FG_OTHER},
    {"profile-name", required_argument, NULL, OPT_PROFILE_NAME},
    {"profile-mode", required_argument, NULL, OPT_PROFILE_MODE},
    {"profile-enc", required_argument, NULL, OPT_PROFILE_ENC},
    {"hide-console", no_argument, NULL, OPT_HIDE_CONSOLE},
    {"lib-cap-limit", required_argument, NULL, OPT_LIB_CAP_LIMIT},
    {"audio-map-presets", required_argument, NULL, OPT_AUDIO_MAP_PRESETS},
    {"lib-no-thumbs", no_argument, NULL, OPT_LIB_NO_THUMBS},
    {"single-instance", no_argument, NULL, OPT_SINGLE_INSTANCE},
    {"recording-highlight-fg", required_argument, NULL, OPT_RECORDING_HIGHLIGHT_FG},
    {"recording-highlight-bg", required_argument, NULL, OPT_RECORDING_HIGHLIGHT_BG},
    {"window-title", required_argument, NULL, OPT_WINDOW_TITLE},
    {"disable-rec-coupler", no_argument, NULL, OPT_DISABLE_REC_COUPLER},
    {NULL, 0, NULL, 0},
};

/* The sub-application added last, or NULL. */
app_ctx_t *last_app(instance_t *app)
{
    // With no sub-application yet this gives NULL rather than apps_ctx[-1], and callers turn that
    // into a refusal.
    return app->apps_count ? &app->apps_ctx[app->apps_count - 1] : NULL;
}

// Only the very last sub-application is looked at: after --add-ingest then --add-schedule, a --vtr
// finds the schedule entry and gets NULL, although an ingest sits earlier in the table.
app_ctx_t *last_of_type(instance_t *app, int type)
{
    app_ctx_t *last = last_app(app);
    return last && last->base.type == type ? last : NULL;
}

/* Appends a sub-application of the kind with the title; NULL with the line
 * on standard error when the table is full. */
app_ctx_t *add_app(instance_t *app, int type, const char *title)
{
    if (app->apps_count >= INSTANCE_APPS_MAX) {
        fprintf(stderr, "ERROR! Apps limit reached\n");
        return NULL;
    }
    app_ctx_t *ctx = &app->apps_ctx[app->apps_count];
    ctx->base.type = type;
    // idx is the entry's own position in apps_ctx; the title is cut to fit its field.
    ctx->base.idx = app->apps_count;
    ctx->base.app = app;
    strlcpy(ctx->base.title, title, sizeof(ctx->base.title));
    app->apps_count++;
    return ctx;
}

/* The refusal of an option that needs a sub-application of a kind first. */
int ambiguous(const char *option, const char *needs)
{
    fprintf(stderr, "ERROR! Ambigous --%s. Specify %s first\n", option, needs);
    return 1;
}

// Finds the long name for an id so a refusal names the option as typed; an id absent from the
// table gives an empty name rather than NULL.
const char *option_name(int id)
{
    for (const struct option *o = instance_long_options; o->name; o++)
        if (o->val == id)
            return o->name;
    return "";
}

// NULL before any --profile-name, in which case --profile-mode and --profile-enc are dropped
// without a message.
instance_profile_t *last_profile(instance_t *app)
{
    return app->profiles_cnt ? &app->profiles_data[app->profiles_cnt - 1] : NULL;
}

} // namespace

// value is at most INT_MAX before each multiplication, so value * 10 + 9 always fits in long long
// and the check catches the first digit that crosses. Examples: "12ab" gives 12, "-5" gives 0
// since '-' is not a digit, "99999999999" gives INT_MAX.
int instance_opt_number(const char *arg)
{
    long long value = 0;
    // The cast keeps isdigit defined for bytes above 127 where char is signed.
    for (const char *p = arg; isdigit((unsigned char)*p); p++) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return (int)value;
}

namespace {

/* One option of the command line or of an option file. */
int instance_option(int c, void *instance)
{
    instance_t *app = static_cast<instance_t *>(instance);
    // Returns 0 when the option was taken, 1 or the setter's own result after a refusal, and
    // OPTS_OPTION_UNKNOWN for an id outside this switch.
    switch (c) {
    case OPT_DEBUG:
        app->f_debug++;
        break;
    case OPT_LIB:
        return opts_set_server(app->lib.host, sizeof(app->lib.host), app->lib.url,
                               sizeof(app->lib.url), optarg);
    case OPT_ADD_INGEST: {
        app_ctx_t *ctx = add_app(app, APP_TYPE_INGEST, optarg);
        if (!ctx)
            return 1;
        // A new ingest starts with preroll 125; a later --vtr-preroll for this ingest overwrites
        // it.
        ctx->vtr.preroll = 125;
        break;
    }
    case OPT_ADD_SCHEDULE:
        if (!add_app(app, APP_TYPE_SCHDREC, optarg))
            return 1;
        break;
    case OPT_IO:
    case OPT_IO_TITLE: {
        // --io and --io-title apply to the last sub-application of either kind.
        app_ctx_t *ctx = last_app(app);
        if (!ctx)
            return ambiguous(option_name(c), "--add-ingest or --add-schedule");
        srv_t *srv = &ctx->base.srv.ctx;
        if (c == OPT_IO)
            return opts_set_server(srv->host, sizeof(srv->host), srv->url, sizeof(srv->url),
                                   optarg);
        else
            strlcpy(srv->title, optarg, sizeof(srv->title));
        break;
    }
    case OPT_VTR:
    case OPT_VTR_TITLE:
    case OPT_VTR_DELAY:
    case OPT_VTR_PREROLL:
    case OPT_VTR_VITC:
    case OPT_VTR_SENSE_PREROLL:
    case OPT_VTR_PREROLL_FAILS: {
        // The VTR options need the last sub-application to be an ingest; the two flag options set
        // 1 however often given.
        app_ctx_t *ctx = last_of_type(app, APP_TYPE_INGEST);
        if (!ctx)
            return ambiguous(option_name(c), "--add-ingest");
        if (c == OPT_VTR)
            return opts_path(ctx->vtr.port, sizeof(ctx->vtr.port), optarg);
        else if (c == OPT_VTR_TITLE)
            strlcpy(ctx->vtr.title, optarg, sizeof(ctx->vtr.title));
        else if (c == OPT_VTR_DELAY)
            ctx->vtr.delay = instance_opt_number(optarg);
        else if (c == OPT_VTR_PREROLL)
            ctx->vtr.preroll = instance_opt_number(optarg);
        else if (c == OPT_VTR_VITC)
            ctx->vtr.vitc = 1;
        else if (c == OPT_VTR_SENSE_PREROLL)
            ctx->vtr.sense_preroll = 1;
        else
            ctx->vtr.preroll_fails = instance_opt_number(optarg);
        break;
    }
    case OPT_SERVICE:
    case OPT_DUR_STEP: {
        app_ctx_t *ctx = last_of_type(app, APP_TYPE_SCHDREC);
        if (!ctx)
            return ambiguous(option_name(c), "--add-schedule");
        if (c == OPT_SERVICE)
            return opts_set_server(ctx->service.host, sizeof(ctx->service.host),
                                   ctx->service.url, sizeof(ctx->service.url), optarg);
        else if (instance_opt_number(optarg) > SCHDREC_DUR_STEP_MAX) {
            fprintf(stderr, "ERROR! --dur-step %s is more than %d minutes\n", optarg,
                    SCHDREC_DUR_STEP_MAX);
            return 1;
        } else
            ctx->dur_step = instance_opt_number(optarg);
        break;
    }
    case OPT_IO_PREVIEW:
        return opts_set_server(app->preview.host, sizeof(app->preview.host), app->preview.url,
                               sizeof(app->preview.url), optarg);
    case OPT_PROFILE_NAME:
        // Names past INSTANCE_PROFILES_MAX are ignored without a message.
        if (app->profiles_cnt < INSTANCE_PROFILES_MAX) {
            instance_profile_t *p = &app->profiles_data[app->profiles_cnt++];
            strlcpy(p->name, optarg, sizeof(p->name));
        }
        break;
    case OPT_PROFILE_MODE:
    case OPT_PROFILE_ENC: {
        instance_profile_t *p = last_profile(app);
        if (p && c == OPT_PROFILE_MODE)
            strlcpy(p->mode, optarg, sizeof(p->mode));
        else if (p)
            strlcpy(p->enc, optarg, sizeof(p->enc));
        break;
    }
    case OPT_HIDE_CONSOLE:
        app->f_hide_console = 1;
        break;
    case OPT_LIB_CAP_LIMIT:
        app->lib.cap_limit = instance_opt_number(optarg);
        break;
    case OPT_AUDIO_MAP_PRESETS:
        // Goes to the audio-map preset settings, not into app.
        setting_amap_add_preset(optarg);
        break;
    case OPT_LIB_NO_THUMBS:
        app->lib.f_no_thumbs = 1;
        break;
    case OPT_SINGLE_INSTANCE:
        app->f_single_instance = 1;
        break;
    case OPT_RECORDING_HIGHLIGHT_FG:
        strlcpy(app->recording_highlight_fg, optarg, sizeof(app->recording_highlight_fg));
        break;
    case OPT_RECORDING_HIGHLIGHT_BG:
        strlcpy(app->recording_highlight_bg, optarg, sizeof(app->recording_highlight_bg));
        break;
    case OPT_WINDOW_TITLE:
        strlcpy(app->window_title, optarg, sizeof(app->window_title));
        break;
    case OPT_DISABLE_REC_COUPLER:
        // Counted like --debug, not set to 1.
        app->f_disable_rec_coupler++;
        break;
    default:
        // The distance from OPT_COLOR_FIRST is the row_colors index, so --color-fg-ingest-exact
        // fills row_colors[ROW_COLOR_FG_EXACT].
        if (c >= OPT_COLOR_FIRST && c <= OPT_COLOR_LAST) {
            char *color = app->row_colors[c - OPT_COLOR_FIRST];
            strlcpy(color, optarg, sizeof(app->row_colors[0]));
            break;
        }
        return OPTS_OPTION_UNKNOWN;
    }
    return 0;
}

} // namespace

int instance_opt(int argc, char **argv, instance_t *app)
{
    // The empty short-option string leaves only the long table; opts_from_file_cb is how option
    // files come back here.
    return opts_parse(argc, argv, "", instance_long_options, instance_option, app,
                      opts_from_file_cb);
}

int opts_from_file_cb(int argc, char **argv, void *app)
{
    // Options from a file add to what is already set, including the last-added sub-application
    // they apply to.
    return instance_opt(argc, argv, static_cast<instance_t *>(app));
}

void instance_usage(void)
{
    fprintf(stderr,
            "Usage:\n"
            "\t--lib=<HOST:PORT>            Library instance connection: Host:port\n"
            "\t--add-ingest=<STR>           Add Ingest sub application\n"
            "\t--add-schedule=<STR>         Add Scheduled record sub application\n"
            "\t--io=<HOST:PORT>             Server channel instance connection: Host:port\n"
            "\t--io-title=<STR>             Server channel title on UI\n"
            "\t--vtr=<STR>                  VTR serial port\n"
            "\t--vtr-title=<STR>            VTR title on UI\n");
}
