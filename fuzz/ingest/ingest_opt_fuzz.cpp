// Option files are outside input: any set of arguments must parse without
// harm, leave the record's counts in range and its texts terminated.
#include "ingest/instance_opt.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

static void check_text(const char *text, size_t size)
{
    if (!memchr(text, 0, size))
        abort();
}

/* The record as `new instance_t()` makes it. It is made once: its 25 MB
 * cost far more to clear than an input to parse. Between inputs all of it
 * is cleared but the sub-applications' record lists, most of its bytes,
 * which options never touch. */
static instance_t *fresh_record()
{
    static instance_t *app = new instance_t();
    char *clear = reinterpret_cast<char *>(app);
    for (app_ctx_t &ctx : app->apps_ctx) {
        char *list = reinterpret_cast<char *>(&ctx.base.reclist);
        if (ctx.base.reclist.count)
            abort();
        memset(clear, 0, (size_t)(list - clear));
        clear = list + sizeof(ctx.base.reclist);
    }
    memset(clear, 0, (size_t)(reinterpret_cast<char *>(app + 1) - clear));
    return app;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    /* One argument a line; option files named in it would be read, so names
     * are kept to arguments that start with "--". */
    std::vector<std::string> args = {"VeltroxIngestUI"};
    std::string cur;
    for (size_t i = 0; i <= size; i++) {
        if (i == size || data[i] == '\n') {
            if (cur.compare(0, 2, "--") == 0 && cur.find('\0') == std::string::npos)
                args.push_back(cur);
            cur.clear();
        } else {
            cur += (char)data[i];
        }
    }
    std::vector<char *> argv;
    for (std::string &s : args)
        argv.push_back(&s[0]);
    argv.push_back(NULL);

    static FILE *quiet = fopen("/dev/null", "w");
    instance_t *app = fresh_record();
    FILE *saved = stderr;
    stderr = quiet;
    instance_opt((int)args.size(), argv.data(), app);
    stderr = saved;

    if (app->apps_count < 0 || app->apps_count > INSTANCE_APPS_MAX)
        abort();
    if (app->profiles_cnt < 0 || app->profiles_cnt > INSTANCE_PROFILES_MAX)
        abort();
    for (int i = 0; i < app->apps_count; i++) {
        const app_ctx_t *ctx = &app->apps_ctx[i];
        if (ctx->base.idx != i || ctx->vtr.preroll < 0 || ctx->vtr.delay < 0)
            abort();
        if (ctx->dur_step < 0 || ctx->dur_step > SCHDREC_DUR_STEP_MAX)
            abort();
        check_text(ctx->base.title, sizeof(ctx->base.title));
        check_text(ctx->base.srv.ctx.url, sizeof(ctx->base.srv.ctx.url));
        check_text(ctx->service.url, sizeof(ctx->service.url));
        check_text(ctx->vtr.port, sizeof(ctx->vtr.port));
    }
    check_text(app->window_title, sizeof(app->window_title));
    return 0;
}
