#include "tmpl/tmpl_op_store.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client/veltrox_strerror.h"
#include "client/veltrox_tmpl.h"
#include "common/srv/srv_result.h"
#include "common/ui_dlg.h"
#include "tmpl/tmpl_op.h"
#include "tmpl/tmpl_ui_body.h"
#include "tmpl/tmpl_veltrox.h"

#define _(text) gettext(text)

static void texts_free(char ***ptexts)
{
    for (char **p = *ptexts; p && *p; p++)
        free(*p);
    free(*ptexts);
    *ptexts = NULL;
}

/* Takes `texts` (or NULL) into *pheld, freeing what was there. */
static void texts_take(char ***pheld, char **texts)
{
    texts_free(pheld);
    *pheld = texts;
}

static bool texts_same(char **a, char **b)
{
    if (!a || !b)
        return false;
    for (; *a && *b; a++, b++)
        if (strcmp(*a, *b))
            return false;
    return !*a && !*b;
}

void tmpl_op_store_held_set(tmpl_ctx_t *ctx, char **texts)
{
    size_t n = 0;
    while (texts && texts[n])
        n++;
    char **copy = (char **)calloc(n + 1, sizeof(char *));
    for (size_t i = 0; copy && i < n; i++)
        if (!(copy[i] = strdup(texts[i]))) {
            texts_free(&copy); /* unknown then: the next store asks */
            break;
        }
    texts_take(&ctx->held, copy);
    texts_free(&ctx->sent);
}

void tmpl_op_store_release(tmpl_ctx_t *ctx)
{
    texts_free(&ctx->held);
    texts_free(&ctx->sent);
}

/* The page shows what the library holds now; its unstored change is
 * dropped. */
static void page_reload(tmpl_ctx_t *ctx, char **now)
{
    /* Kept first: reading the template changes the texts. */
    tmpl_op_store_held_set(ctx, now);
    veltrox_lib_tmpl_template_t *fresh = veltrox_lib_tmpl_template_create(ctx->runtime->name, now);
    if (!fresh)
        return;
    veltrox_lib_tmpl_template_release(&ctx->runtime);
    ctx->runtime = fresh;
    tmpl_ui_body_layers_reload(ctx, 0);
}

/* Whether the store may go out: the library holds what this page read or
 * last sent, or no such template (nothing to overwrite), or the operator
 * chose to store over another client's version. 1 when the operator chose
 * the library's version instead (the page now shows it), a negative result
 * when the library could not be read (told). */
static int library_unchanged(tmpl_ctx_t *ctx)
{
    char **now = NULL;
    int g = veltrox_lib_tmpl_get(ctx->app->lib_url, ctx->runtime->name, &now);
    int r = 0;
    if (g == -2) {
        r = 0; /* deleted by another client: the store sends it back whole */
    } else if (g < 0) {
        srv_result_tell(NULL, _("Saving template error"), g,
                        _("the reading of the template before its store"),
                        _("Nothing was stored; the edits are kept here: save again."));
        r = g;
    } else if (!texts_same(now, ctx->held) && !texts_same(now, ctx->sent)) {
        char question[700];
        snprintf(question, sizeof(question),
                 _("Template %s was changed in the library since this page read it, by another "
                   "client perhaps.\nOK stores this page over it; Cancel drops this page's change "
                   "and shows what the library holds."),
                 ctx->runtime->name);
        if (!ui_dialog_ok_cancel(question)) {
            page_reload(ctx, now);
            r = 1;
        }
    }
    texts_free(&now);
    return r;
}

int tmpl_op_store(tmpl_ctx_t *ctx)
{
    if (!ctx->runtime)
        return -22;
    int r = library_unchanged(ctx);
    if (r)
        return r;
    char **texts = veltrox_lib_tmpl_template_texts(ctx->runtime);
    r = texts ? veltrox_lib_tmpl_set(ctx->app->lib_url, ctx->runtime->name, texts) : -12;
    switch (srv_result_kind(r)) {
    case SRV_RESULT_DONE:
        texts_take(&ctx->held, texts);
        texts_free(&ctx->sent);
        return r;
    case SRV_RESULT_REFUSED: {
        char message[260];
        snprintf(message, sizeof(message), _("Error: %s (%d)"), veltrox_strerror(r), r);
        ui_show_error(NULL, _("Saving template error"), message);
        break;
    }
    case SRV_RESULT_UNANSWERED:
        /* Stored or not, nobody knows: it is not told as refused, and the
         * library may hold these texts now. */
        texts_take(&ctx->sent, texts);
        texts = NULL;
        srv_result_tell(NULL, _("Saving template error"), r, _("the template store"),
                        _("The edits are kept here: save again, or reopen the template to see "
                          "what the library holds."));
        break;
    }
    texts_free(&texts);
    return r;
}
