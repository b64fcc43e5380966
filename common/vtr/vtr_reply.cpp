/*
 * Decides whether a reply frame can be the answer to the command just sent, so that an exchange
 * can drop a late answer to an earlier one. vtr_reply_fits applies its rules in order. A reply
 * unknown to the command table never fits, and NACK fits anything. A request listed in
 * data_replies fits only its listed replies. Any other known command whose type is in acked_group
 * fits only ACK, and every remaining command fits any reply.
 */
#include "common/vtr/vtr_reply.h"

#include "common/vtr/vtr_cmd.h"

namespace {

/* The most data replies one request may bring. */
constexpr int REPLIES_MAX = 10;

// A request's row. replies is scanned until VTR_CMD_UNDEFINED or until REPLIES_MAX entries, so a
// row of exactly ten, like the current time sense row, needs no end marker.
typedef struct vtr_reply_fit_desc {
    int cmd;
    int replies[REPLIES_MAX]; /* ended by VTR_CMD_UNDEFINED */
} vtr_reply_fit_t;

/* The requests answered by data, with the replies each one may bring. */
constexpr vtr_reply_fit_t data_replies[] = {
    {VTR_CMD_DEVICE_TYPE_REQUEST, {VTR_CMD_DEVICE_TYPE_DATA}},
    {VTR_CMD_TC_GEN_SENSE, {VTR_CMD_GEN_TIME_DATA, VTR_CMD_GEN_USER_BITS_DATA}},
    {VTR_CMD_CURRENT_TIME_SENSE,
     {VTR_CMD_TIMER1_DATA, VTR_CMD_TIMER2_DATA, VTR_CMD_LTC_TIME_DATA, VTR_CMD_USER_BITS_LTC_DATA,
      VTR_CMD_VITC_TIME_DATA, VTR_CMD_USER_BITS_VITC_DATA, VTR_CMD_CORRECTED_LTC_TIME_DATA,
      VTR_CMD_HOLD_USER_BITS_LTC_DATA, VTR_CMD_HOLD_VITC_TIME_DATA,
      VTR_CMD_HOLD_USER_BITS_VITC_DATA}},
    {VTR_CMD_IN_DATA_SENSE, {VTR_CMD_IN_DATA}},
    {VTR_CMD_OUT_DATA_SENSE, {VTR_CMD_OUT_DATA}},
    {VTR_CMD_AUDIO_IN_DATA_SENSE, {VTR_CMD_AUDIO_IN_DATA}},
    {VTR_CMD_AUDIO_OUT_DATA_SENSE, {VTR_CMD_AUDIO_OUT_DATA}},
    {VTR_CMD_STATUS_SENSE, {VTR_CMD_STATUS_DATA}},
    {VTR_CMD_EXTENDED_VTR_STATUS, {VTR_CMD_EXTENDED_STATUS_DATA}},
    {VTR_CMD_SIGNAL_CONTROL_SENSE, {VTR_CMD_SIGNAL_CONTROL_DATA}},
    {VTR_CMD_LOCAL_KEY_MAP_SENSE, {VTR_CMD_LOCAL_KEY_MAP_DATA}},
    {VTR_CMD_HEAD_METER_SENSE, {VTR_CMD_HEAD_METER_DATA}},
    {VTR_CMD_REMAINING_TIME_SENSE, {VTR_CMD_REMAINING_TIME_DATA}},
    {VTR_CMD_CMD_SPEED_SENSE, {VTR_CMD_CMD_SPEED_DATA}},
    {VTR_CMD_EDIT_PRESET_SENSE, {VTR_CMD_EDIT_PRESET_STATUS}},
    {VTR_CMD_PREROLL_TIME_SENSE, {VTR_CMD_PREROLL_TIME_DATA}},
    {VTR_CMD_TIMER_MODE_SENSE, {VTR_CMD_TIMER_MODE_STATUS}},
    {VTR_CMD_RECORD_INHIBIT_SENSE, {VTR_CMD_RECORD_INHIBIT_STATUS}},
    {VTR_CMD_DA_INP_EMPH_SENSE, {VTR_CMD_DA_INPUT_EMPHASIS_DATA}},
    {VTR_CMD_DA_PB_EMPH_SENSE, {VTR_CMD_DA_PB_EMPH_DATA}},
    {VTR_CMD_DA_SAMP_FREQ_SENSE, {VTR_CMD_DA_SAMP_FREQ_DATA}},
    {VTR_CMD_CROSS_FADE_TIME_SENSE, {VTR_CMD_CROSS_FADE_TIME_DATA}},
};

/* The groups the deck answers with ACK when it carries a command out. */
bool acked_group(int type)
{
    // Command type values whose commands expect ACK; a command of any other type accepts any known
    // reply.
    return type == 0x0 || type == 0x2 || type == 0x4;
}

} // namespace

int vtr_reply_fits(int cmd_id, int reply_id)
{
    const vtr_cmd_t *reply = vtr_cmd_find(reply_id);
    // A reply id the command table does not know never fits.
    if (!reply)
        return 0;
    if (reply_id == VTR_CMD_NACK)
        return 1;
    for (const vtr_reply_fit_t &row : data_replies) {
        if (row.cmd != cmd_id)
            continue;
        for (int i = 0; i < REPLIES_MAX && row.replies[i] != VTR_CMD_UNDEFINED; i++)
            if (row.replies[i] == reply_id)
                return 1;
        // A listed request refuses every reply its row lacks, ACK included.
        return 0;
    }
    const vtr_cmd_t *cmd = vtr_cmd_find(cmd_id);
    if (!cmd || !acked_group(cmd->type))
        return 1;
    return reply_id == VTR_CMD_ACK;
}
