#include "ingest/ingest_process.h"

#include "common/vtr/vtr_cmd.h"

namespace {

app_ctx_t *slot_of(app_base_t *ctx)
{
    return reinterpret_cast<app_ctx_t *>(ctx);
}

} // namespace

int ingest_eject_tape(app_base_t *ctx)
{
    return vtr_srv_send_cmd_async(slot_of(ctx)->vtr.ctx, VTR_CMD_EJECT);
}
