#include "tmpl/timeline_ui.h"

#include "client/veltrox_io.h"
#include "common/timecode.h"
#include "tmpl/tmpl_op.h"

int timeline_ui_media_dur(const instance_t *app)
{
    return app->media_dur[0] ? tc_txt2frames2(app->media_dur) : -1;
}

void timeline_ui_layer_timing(veltrox_lib_tmpl_layer_t *layer, int dur)
{
    int in = 0, out = dur;
    if (layer->flags & TMPL_LAYER_IN)
        in = layer->in >= 0 ? layer->in : dur + layer->in;
    if (layer->flags & TMPL_LAYER_OUT)
        out = layer->out >= 0 ? layer->out : dur + layer->out;
    if (layer->flags & TMPL_LAYER_DUR) {
        if ((layer->flags & TMPL_LAYER_OUT) && !(layer->flags & TMPL_LAYER_IN))
            in = out - layer->dur;
        else
            out = in + layer->dur;
    }
    layer->in_frames = in;
    layer->out_frames = out;

    layer->keys.list[0].pos_real = in;
    layer->keys.list[1].pos_real = out;
    for (int k = 2; k < layer->keys.count + 2; k++) {
        veltrox_lib_tmpl_key_t *key = &layer->keys.list[k];
        key->pos_real = key->pos + (key->pos < 0 ? out : in);
    }
}

int timeline_ui_get_current_pos(instance_t *app)
{
    return app->current_pos.load();
}

void timeline_ui_publish_current_pos(instance_t *app, int pos)
{
    app->current_pos.store(pos);
}

void timeline_ui_status_cb(srv_t *srv, veltrox_status_t *status, void *cookie, int f_new)
{
    (void)srv;
    (void)f_new;
    timeline_ui_publish_current_pos(static_cast<instance_t *>(cookie), status->clip_pos);
}

int timeline_ui_set_current_pos(instance_t *app, int pos)
{
    if (!app->srv.url[0])
        return -22;
    return veltrox_playlist_seek(app->srv.url, pos);
}

void timeline_ui_relayout(tmpl_ctx_t *ctx, int f_reinsert)
{
    (void)f_reinsert;
    int a = tmpl_op_layer_selected(ctx);
    if (a < 0 || !ctx->runtime || a >= ctx->runtime->cnt)
        return;
    timeline_ui_layer_timing(ctx->runtime->layers[a], timeline_ui_media_dur(ctx->app));
}
