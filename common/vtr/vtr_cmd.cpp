/*
 * Holds the 9-pin command table, one row per id in id order and checked at compile time, and the
 * functions built on it. vtr_cmd_create fills a frame from a row and the caller's arguments.
 * vtr_cmd_probe matches received bytes back to a row by group, code and data count and checks the
 * checksum, and vtr_cmd_parse probes and then copies the data out. Name and id lookups index or
 * scan the same table; nothing else is shared and no call order is needed.
 */
#include "common/vtr/vtr_cmd.h"

#include <errno.h>
#include <string.h>

namespace {

// #name stringizes the label, so each row's name is its enum name without the VTR_CMD_ prefix. VAR
// marks a data length that vtr_cmd_lookup accepts for any count.
#define ROW(name, group, len, code) {VTR_CMD_##name, group, len, code, #name}
#define VAR -1

/* In id order: row i holds id i + 1. */
constexpr vtr_cmd_t commands[] = {
    ROW(LOCAL_DISABLE, 0, 0, 0x0C),
    ROW(DEVICE_TYPE_REQUEST, 0, 0, 0x11),
    ROW(DEVICE_TYPE_DATA, 1, 2, 0x11),
    ROW(LOCAL_ENABLE, 0, 0, 0x1D),
    ROW(STOP, 2, 0, 0x00),
    ROW(PLAY, 2, 0, 0x01),
    ROW(RECORD, 2, 0, 0x02),
    ROW(STANDBY_OFF, 2, 0, 0x04),
    ROW(STANDBY_ON, 2, 0, 0x05),
    ROW(EJECT, 2, 0, 0x0F),
    ROW(FAST_FWD, 2, 0, 0x10),
    ROW(JOG_FWD, 2, 1, 0x11),
    ROW(VAR_FWD, 2, 1, 0x12),
    ROW(SHUTTLE_FWD, 2, 1, 0x13),
    ROW(REWIND, 2, 0, 0x20),
    ROW(JOG_REV, 2, 1, 0x21),
    ROW(VAR_REV, 2, 1, 0x22),
    ROW(SHUTTLE_REV, 2, 1, 0x23),
    ROW(PREROLL, 2, 0, 0x30),
    ROW(CUE_UP_WITH_DATA, 2, 4, 0x31),
    ROW(SYNC_PLAY, 2, 0, 0x34),
    ROW(PROG_SPEED_PLAY_PLUS, 2, 1, 0x38),
    ROW(PROG_SPEED_PLAY_MINUS, 2, 1, 0x39),
    ROW(PREVIEW, 2, 0, 0x40),
    ROW(REVIEW, 2, 0, 0x41),
    ROW(AUTO_EDIT, 2, 0, 0x42),
    ROW(OUTPOINT_PREVIEW, 2, 0, 0x43),
    ROW(ANTICLOG_TIMER_DISABLE, 2, 0, 0x54),
    ROW(ANTICLOG_TIMER_ENABLE, 2, 0, 0x55),
    ROW(FULL_EE_OFF, 2, 0, 0x60),
    ROW(FULL_EE_ON, 2, 0, 0x61),
    ROW(SELECT_EE_ON, 2, 0, 0x63),
    ROW(EDIT_OFF, 2, 0, 0x64),
    ROW(EDIT_ON, 2, 0, 0x65),
    ROW(FREEZE_OFF, 2, 0, 0x6A),
    ROW(FREEZE_ON, 2, 0, 0x6B),
    ROW(TIMER1_PRESET, 4, 4, 0x00),
    ROW(TIME_CODE_PRESET, 4, 4, 0x04),
    ROW(USER_BIT_PRESET, 4, 4, 0x05),
    ROW(TIMER1_RESET, 4, 0, 0x08),
    ROW(IN_ENTRY, 4, 0, 0x10),
    ROW(OUT_ENTRY, 4, 0, 0x11),
    ROW(AUDIO_IN_ENTRY, 4, 0, 0x12),
    ROW(AUDIO_OUT_ENTRY, 4, 0, 0x13),
    ROW(IN_DATA_PRESET, 4, 4, 0x14),
    ROW(OUT_DATA_PRESET, 4, 4, 0x15),
    ROW(AUDIO_IN_DATA_PRESET, 4, 4, 0x16),
    ROW(AUDIO_OUT_DATA_PRESET, 4, 4, 0x17),
    ROW(IN_PLUS_SHIFT, 4, 0, 0x18),
    ROW(IN_MINUS_SHIFT, 4, 0, 0x19),
    ROW(OUT_PLUS_SHIFT, 4, 0, 0x1A),
    ROW(OUT_MINUS_SHIFT, 4, 0, 0x1B),
    ROW(AUDIO_IN_PLUS_SHIFT, 4, 0, 0x1C),
    ROW(AUDIO_IN_MINUS_SHIFT, 4, 0, 0x1D),
    ROW(AUDIO_OUT_PLUS_SHIFT, 4, 0, 0x1E),
    ROW(AUDIO_OUT_MINUS_SHIFT, 4, 0, 0x1F),
    ROW(IN_FLAG_RESET, 4, 0, 0x20),
    ROW(OUT_FLAG_RESET, 4, 0, 0x21),
    ROW(AUDIO_IN_FLAG_RESET, 4, 0, 0x22),
    ROW(AUDIO_OUT_FLAG_RESET, 4, 0, 0x23),
    ROW(IN_RECALL, 4, 0, 0x24),
    ROW(OUT_RECALL, 4, 0, 0x25),
    ROW(AUDIO_IN_RECALL, 4, 0, 0x26),
    ROW(AUDIO_OUT_RECALL, 4, 0, 0x27),
    ROW(LOST_LOCK_RESET, 4, 0, 0x2D),
    ROW(EDIT_PRESET, 4, 1, 0x30),
    ROW(EDIT_PRESET_EXT, 4, 2, 0x30),
    ROW(PREROLL_TIME_PRESET, 4, 4, 0x31),
    ROW(TAPE_AUTO_SELECT, 4, 1, 0x32),
    ROW(SERVO_REF_SELECT, 4, 1, 0x33),
    ROW(HEAD_SELECT, 4, 1, 0x34),
    ROW(COLOR_FRAME_SELECT, 4, 1, 0x35),
    ROW(TIMER_MODE_SELECT, 4, 1, 0x36),
    ROW(INPUT_CHECK, 4, 1, 0x37),
    ROW(EDIT_FIELD_SELECT, 4, 1, 0x3A),
    ROW(FREEZE_MODE_SELECT, 4, 1, 0x3B),
    ROW(RECORD_INHIBIT, 4, 0, 0x3E),
    ROW(AUTO_MODE_OFF, 4, 0, 0x40),
    ROW(AUTO_MODE_ON, 4, 0, 0x41),
    ROW(SPOT_ERASE_OFF, 4, 0, 0x42),
    ROW(SPOT_ERASE_ON, 4, 0, 0x43),
    ROW(AUDIO_SPLIT_OFF, 4, 0, 0x44),
    ROW(AUDIO_SPLIT_ON, 4, 0, 0x45),
    ROW(OUTPUT_H_PHASE, 4, 1, 0x98),
    ROW(OUTPUT_VIDEO_PHASE, 4, 1, 0x9B),
    ROW(AUDIO_INPUT_LEVEL, 4, 0, 0xA0),
    ROW(AUDIO_OUTPUT_LEVEL, 4, 0, 0xA1),
    ROW(AUDIO_ADV_LEVEL, 4, 0, 0xA2),
    ROW(AUDIO_OUTPUT_PHASE, 4, 0, 0xA8),
    ROW(AUDIO_ADV_OUT_PHASE, 4, 0, 0xA9),
    ROW(CROSS_FADE_TIME_PRESET, 4, 0, 0xAA),
    ROW(LOCAL_KEY_MAP, 4, 0, 0xB8),
    ROW(STILL_OFF_TIME, 4, 0, 0xF8),
    ROW(STBY_OFF_TIME, 4, 0, 0xFA),
    ROW(TC_GEN_SENSE, 6, 0, 0x0A),
    ROW(GEN_TIME_DATA, 7, 4, 0x08),
    ROW(GEN_USER_BITS_DATA, 7, 4, 0x09),
    ROW(CURRENT_TIME_SENSE, 6, 1, 0x0C),
    ROW(TIMER1_DATA, 7, 4, 0x00),
    ROW(TIMER2_DATA, 7, 4, 0x01),
    ROW(LTC_TIME_DATA, 7, 4, 0x04),
    ROW(USER_BITS_LTC_DATA, 7, 4, 0x05),
    ROW(VITC_TIME_DATA, 7, 4, 0x06),
    ROW(USER_BITS_VITC_DATA, 7, 4, 0x07),
    ROW(CORRECTED_LTC_TIME_DATA, 7, 4, 0x14),
    ROW(HOLD_USER_BITS_LTC_DATA, 7, 4, 0x15),
    ROW(HOLD_VITC_TIME_DATA, 7, 4, 0x16),
    ROW(HOLD_USER_BITS_VITC_DATA, 7, 4, 0x17),
    ROW(IN_DATA_SENSE, 6, 0, 0x10),
    ROW(IN_DATA, 7, 4, 0x10),
    ROW(OUT_DATA_SENSE, 6, 0, 0x11),
    ROW(OUT_DATA, 7, 4, 0x11),
    ROW(AUDIO_IN_DATA_SENSE, 6, 0, 0x12),
    ROW(AUDIO_IN_DATA, 7, 4, 0x12),
    ROW(AUDIO_OUT_DATA_SENSE, 6, 0, 0x13),
    ROW(AUDIO_OUT_DATA, 7, 4, 0x13),
    ROW(STATUS_SENSE, 6, VAR, 0x20),
    ROW(STATUS_DATA, 7, VAR, 0x20),
    ROW(EXTENDED_VTR_STATUS, 6, 0, 0x21),
    ROW(EXTENDED_STATUS_DATA, 7, 0, 0x21),
    ROW(SIGNAL_CONTROL_SENSE, 6, 0, 0x23),
    ROW(SIGNAL_CONTROL_DATA, 7, 0, 0x23),
    ROW(LOCAL_KEY_MAP_SENSE, 6, 0, 0x28),
    ROW(LOCAL_KEY_MAP_DATA, 7, 0, 0x28),
    ROW(HEAD_METER_SENSE, 6, 1, 0x2A),
    ROW(HEAD_METER_DATA, 7, 0, 0x2A),
    ROW(REMAINING_TIME_SENSE, 6, 0, 0x2B),
    ROW(REMAINING_TIME_DATA, 7, VAR, 0x2B),
    ROW(CMD_SPEED_SENSE, 6, 0, 0x2E),
    ROW(CMD_SPEED_DATA, 7, 0, 0x2E),
    ROW(EDIT_PRESET_SENSE, 6, 1, 0x30),
    ROW(EDIT_PRESET_STATUS, 7, 0, 0x30),
    ROW(PREROLL_TIME_SENSE, 6, 0, 0x31),
    ROW(PREROLL_TIME_DATA, 7, 4, 0x31),
    ROW(TIMER_MODE_SENSE, 6, 0, 0x36),
    ROW(TIMER_MODE_STATUS, 7, 1, 0x36),
    ROW(RECORD_INHIBIT_SENSE, 6, 0, 0x3E),
    ROW(RECORD_INHIBIT_STATUS, 7, 2, 0x3E),
    ROW(DA_INP_EMPH_SENSE, 6, 0, 0x52),
    ROW(DA_INPUT_EMPHASIS_DATA, 7, 1, 0x52),
    ROW(DA_PB_EMPH_SENSE, 6, 0, 0x53),
    ROW(DA_PB_EMPH_DATA, 7, 1, 0x53),
    ROW(DA_SAMP_FREQ_SENSE, 6, 0, 0x58),
    ROW(DA_SAMP_FREQ_DATA, 7, 1, 0x58),
    ROW(CROSS_FADE_TIME_SENSE, 6, 1, 0xAA),
    ROW(CROSS_FADE_TIME_DATA, 7, 1, 0xAA),
    ROW(ACK, 1, 0, 0x01),
    ROW(NACK, 1, 1, 0x12),
};

#undef ROW
#undef VAR

constexpr int commands_count = sizeof(commands) / sizeof(commands[0]);
static_assert(commands_count == 148, "the command table has 148 rows");
// Adding an id without a row, or a row without an id, stops the build here.
static_assert(commands_count == VTR_CMD_LAST, "one row per command id");

// This runs at compile time; vtr_cmd_find indexes the table by id - 1 because of this check.
constexpr bool commands_in_id_order()
{
    for (int i = 0; i < commands_count; i++)
        if (commands[i].id != i + 1)
            return false;
    return true;
}
static_assert(commands_in_id_order(), "row i holds id i + 1");

// Low byte of the byte sum: PLAY's header 0x20 0x01 sums to 0x21, so its whole frame is 20 01 21.
unsigned char vtr_cmd_checksum(const unsigned char *buf, int n)
{
    unsigned sum = 0;
    for (int i = 0; i < n; i++)
        sum += buf[i];
    return (unsigned char)sum;
}

/* The row for a received header, or NULL. Two rows share (group, code)
 * and differ in length (EDIT_PRESET and its two-byte form), so the count
 * picks among them: a row of fixed length takes only its own count. */
const vtr_cmd_t *vtr_cmd_lookup(int group, int code, int count)
{
    // Linear scan; the first match wins. EDIT_PRESET (group 4, code 0x30, 1 byte) and
    // EDIT_PRESET_EXT (2 bytes) share a header: count 1 finds the first, 2 the second, 0 neither.
    for (int i = 0; i < commands_count; i++) {
        const vtr_cmd_t *row = &commands[i];
        if (row->type == group && row->code == code &&
            (row->data_len < 0 || row->data_len == count))
            return row;
    }
    return NULL;
}

} // namespace

int vtr_cmd_tc_digits(int tc_bcd)
{
    return (int)((unsigned)tc_bcd & 0x3F7F7F3Fu);
}

// Id 0, which is VTR_CMD_UNDEFINED, and any id past VTR_CMD_LAST return NULL.
const vtr_cmd_t *vtr_cmd_find(int id)
{
    if (id < 1 || id > commands_count)
        return NULL;
    return &commands[id - 1];
}

const char *vtr_cmd_name(int id)
{
    const vtr_cmd_t *row = vtr_cmd_find(id);
    return row ? row->name : "UNDEFINED";
}

// Exact, case-sensitive match on the bare names: "PLAY" gives VTR_CMD_PLAY, while "VTR_CMD_PLAY"
// gives VTR_CMD_UNDEFINED.
int vtr_cmd_by_name(const char *name)
{
    if (!name)
        return VTR_CMD_UNDEFINED;
    for (int i = 0; i < commands_count; i++)
        if (!strcmp(commands[i].name, name))
            return commands[i].id;
    return VTR_CMD_UNDEFINED;
}

int vtr_cmd_create_va(int cmd_id, unsigned char *buf, int *len, va_list ap)
{
    const vtr_cmd_t *row = vtr_cmd_find(cmd_id);
    if (!row)
        return -1;
    if (cmd_id == VTR_CMD_REMAINING_TIME_DATA)
        return -3;

    int n = 0;
    // Data begins after CMD-1 and CMD-2; n counts the data bytes written.
    unsigned char *data = buf + 2;
    // First and count take one nibble each: first 2 and count 3 give the data byte 0x23, so the
    // frame is 61 20 23 A4.
    if (cmd_id == VTR_CMD_STATUS_SENSE) {
        int first = va_arg(ap, int);
        int count = va_arg(ap, int);
        data[n++] = (unsigned char)((first & 0xF) << 4 | (count & 0xF));
    } else if (cmd_id == VTR_CMD_STATUS_DATA) {
        int first = va_arg(ap, int);
        int count = va_arg(ap, int);
        const unsigned char *bytes = va_arg(ap, const unsigned char *);
        // The count stays within 15 because it becomes CMD-1's low nibble. First has no upper
        // bound, so bytes must hold bytes[first + count - 1].
        if (first < 0 || count < 0 || count > 15 || (count && !bytes))
            return -EINVAL;
        for (; n < count; n++)
            data[n] = bytes[first + n];
    } else if (row->data_len > 0) {
        // The value's low data_len bytes go out least significant first: CUE_UP_WITH_DATA with
        // 0x01020304 sends 04 03 02 01. Rows with shorter data drop the higher bytes.
        unsigned value = (unsigned)va_arg(ap, int);
        for (; n < row->data_len; n++)
            data[n] = (unsigned char)(value >> (8 * n));
    }

    // Rows without fixed data read no argument and send n 0. The longest frame, with 15 status
    // bytes, is 18 bytes, within VTR_CMD_BUF_LEN.
    buf[0] = (unsigned char)(row->type << 4 | n);
    buf[1] = (unsigned char)row->code;
    buf[2 + n] = vtr_cmd_checksum(buf, 2 + n);
    *len = 3 + n;
    return 0;
}

int vtr_cmd_create(int cmd_id, unsigned char *buf, int *len, ...)
{
    va_list ap;
    // va_start takes the last named parameter, len, and the whole list is handed on to
    // vtr_cmd_create_va.
    va_start(ap, len);
    int r = vtr_cmd_create_va(cmd_id, buf, len, ap);
    va_end(ap);
    return r;
}

int vtr_cmd_probe(const unsigned char *buf, int *len)
{
    // Fewer than two bytes cannot show the header yet, so the answer is incomplete.
    if (*len < 2)
        return -2;
    int count = buf[0] & 0xF;
    // The header is checked before the length, so an unknown group and code is rejected at once
    // instead of waiting for more bytes.
    const vtr_cmd_t *row = vtr_cmd_lookup(buf[0] >> 4, buf[1], count);
    if (!row)
        return -1;
    if (*len < count + 3)
        return -2;
    // For example, 20 01 21 followed by two more bytes, with *len 5, returns VTR_CMD_PLAY and sets
    // *len to 3.
    if (buf[count + 2] != vtr_cmd_checksum(buf, count + 2))
        return -1;
    *len = count + 3;
    return row->id;
}

int vtr_cmd_parse(const unsigned char *buf, int len, ...)
{
    // len is a copy here, so the trimmed length stays local; the checksum has already been
    // verified by the probe.
    int id = vtr_cmd_probe(buf, &len);
    if (id < 0)
        return id;

    const vtr_cmd_t *row = vtr_cmd_find(id);
    const unsigned char *data = buf + 2;
    int n = buf[0] & 0xF;
    va_list ap;
    va_start(ap, len);
    int r = 0;
    // -3 comes only after the bytes have probed as a valid REMAINING_TIME_DATA frame.
    if (id == VTR_CMD_REMAINING_TIME_DATA) {
        r = -3;
    } else if (id == VTR_CMD_STATUS_DATA) {
        // With offset 8 and four data bytes, status[8] and status[9] receive data[0] and data[1],
        // the other two are dropped, and *count is still 4.
        int offset = va_arg(ap, int);
        int *count = va_arg(ap, int *);
        unsigned char *status = va_arg(ap, unsigned char *);
        *count = n;
        /* Only the bytes that land inside the caller's status bytes. */
        for (int i = 0; i < n; i++)
            if (offset + i >= 0 && offset + i < VTR_STATUS_LEN)
                status[offset + i] = data[i];
    } else if (id == VTR_CMD_STATUS_SENSE) {
        // A frame with no data byte sets both to 0.
        int *first = va_arg(ap, int *);
        int *count = va_arg(ap, int *);
        *first = n ? data[0] >> 4 : 0;
        *count = n ? data[0] & 0xF : 0;
    } else if (row->data_len > 0) {
        int *value = va_arg(ap, int *);
        // Bytes are reassembled least significant first, so 04 03 02 01 gives 0x01020304.
        unsigned v = 0;
        for (int i = 0; i < row->data_len; i++)
            v |= (unsigned)data[i] << (8 * i);
        *value = (int)v;
    }
    va_end(ap);
    // Rows of zero or variable length other than those above read no argument and return 0.
    return r;
}
