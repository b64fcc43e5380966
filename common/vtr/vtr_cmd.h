#ifndef VELTROX_VTR_CMD_H
#define VELTROX_VTR_CMD_H

/* The 9-pin deck-control frames the suite sends and understands: a constant
 * command table, a frame builder, a recogniser of received bytes and a
 * reader of reply data. No state besides the table.
 *
 * Frame: CMD-1 (group << 4 | data count), CMD-2 (code), data, checksum (low
 * byte of the sum of all bytes before it). Fixed-length data travels least
 * significant byte first; a timecode is the BCD int 0xHHMMSSFF. */

#include <stdarg.h>

/* Every buffer of the suite that holds a frame or a reply. */
#define VTR_CMD_BUF_LEN 20

/* The status bytes the suite keeps (0 to 9). */
#define VTR_STATUS_LEN 10

typedef enum VTR_CMDS {
    VTR_CMD_UNDEFINED = 0,
    VTR_CMD_LOCAL_DISABLE,
    VTR_CMD_DEVICE_TYPE_REQUEST,
    VTR_CMD_DEVICE_TYPE_DATA,
    VTR_CMD_LOCAL_ENABLE,
    VTR_CMD_STOP,
    VTR_CMD_PLAY,
    VTR_CMD_RECORD,
    VTR_CMD_STANDBY_OFF,
    VTR_CMD_STANDBY_ON,
    VTR_CMD_EJECT,
    VTR_CMD_FAST_FWD,
    VTR_CMD_JOG_FWD,
    VTR_CMD_VAR_FWD,
    VTR_CMD_SHUTTLE_FWD,
    VTR_CMD_REWIND,
    VTR_CMD_JOG_REV,
    VTR_CMD_VAR_REV,
    VTR_CMD_SHUTTLE_REV,
    VTR_CMD_PREROLL,
    VTR_CMD_CUE_UP_WITH_DATA,
    VTR_CMD_SYNC_PLAY,
    VTR_CMD_PROG_SPEED_PLAY_PLUS,
    VTR_CMD_PROG_SPEED_PLAY_MINUS,
    VTR_CMD_PREVIEW,
    VTR_CMD_REVIEW,
    VTR_CMD_AUTO_EDIT,
    VTR_CMD_OUTPOINT_PREVIEW,
    VTR_CMD_ANTICLOG_TIMER_DISABLE,
    VTR_CMD_ANTICLOG_TIMER_ENABLE,
    VTR_CMD_FULL_EE_OFF,
    VTR_CMD_FULL_EE_ON,
    VTR_CMD_SELECT_EE_ON,
    VTR_CMD_EDIT_OFF,
    VTR_CMD_EDIT_ON,
    VTR_CMD_FREEZE_OFF,
    VTR_CMD_FREEZE_ON,
    VTR_CMD_TIMER1_PRESET,
    VTR_CMD_TIME_CODE_PRESET,
    VTR_CMD_USER_BIT_PRESET,
    VTR_CMD_TIMER1_RESET,
    VTR_CMD_IN_ENTRY,
    VTR_CMD_OUT_ENTRY,
    VTR_CMD_AUDIO_IN_ENTRY,
    VTR_CMD_AUDIO_OUT_ENTRY,
    VTR_CMD_IN_DATA_PRESET,
    VTR_CMD_OUT_DATA_PRESET,
    VTR_CMD_AUDIO_IN_DATA_PRESET,
    VTR_CMD_AUDIO_OUT_DATA_PRESET,
    VTR_CMD_IN_PLUS_SHIFT,
    VTR_CMD_IN_MINUS_SHIFT,
    VTR_CMD_OUT_PLUS_SHIFT,
    VTR_CMD_OUT_MINUS_SHIFT,
    VTR_CMD_AUDIO_IN_PLUS_SHIFT,
    VTR_CMD_AUDIO_IN_MINUS_SHIFT,
    VTR_CMD_AUDIO_OUT_PLUS_SHIFT,
    VTR_CMD_AUDIO_OUT_MINUS_SHIFT,
    VTR_CMD_IN_FLAG_RESET,
    VTR_CMD_OUT_FLAG_RESET,
    VTR_CMD_AUDIO_IN_FLAG_RESET,
    VTR_CMD_AUDIO_OUT_FLAG_RESET,
    VTR_CMD_IN_RECALL,
    VTR_CMD_OUT_RECALL,
    VTR_CMD_AUDIO_IN_RECALL,
    VTR_CMD_AUDIO_OUT_RECALL,
    VTR_CMD_LOST_LOCK_RESET,
    VTR_CMD_EDIT_PRESET,
    VTR_CMD_EDIT_PRESET_EXT,
    VTR_CMD_PREROLL_TIME_PRESET,
    VTR_CMD_TAPE_AUTO_SELECT,
    VTR_CMD_SERVO_REF_SELECT,
    VTR_CMD_HEAD_SELECT,
    VTR_CMD_COLOR_FRAME_SELECT,
    VTR_CMD_TIMER_MODE_SELECT,
    VTR_CMD_INPUT_CHECK,
    VTR_CMD_EDIT_FIELD_SELECT,
    VTR_CMD_FREEZE_MODE_SELECT,
    VTR_CMD_RECORD_INHIBIT,
    VTR_CMD_AUTO_MODE_OFF,
    VTR_CMD_AUTO_MODE_ON,
    VTR_CMD_SPOT_ERASE_OFF,
    VTR_CMD_SPOT_ERASE_ON,
    VTR_CMD_AUDIO_SPLIT_OFF,
    VTR_CMD_AUDIO_SPLIT_ON,
    VTR_CMD_OUTPUT_H_PHASE,
    VTR_CMD_OUTPUT_VIDEO_PHASE,
    VTR_CMD_AUDIO_INPUT_LEVEL,
    VTR_CMD_AUDIO_OUTPUT_LEVEL,
    VTR_CMD_AUDIO_ADV_LEVEL,
    VTR_CMD_AUDIO_OUTPUT_PHASE,
    VTR_CMD_AUDIO_ADV_OUT_PHASE,
    VTR_CMD_CROSS_FADE_TIME_PRESET,
    VTR_CMD_LOCAL_KEY_MAP,
    VTR_CMD_STILL_OFF_TIME,
    VTR_CMD_STBY_OFF_TIME,
    VTR_CMD_TC_GEN_SENSE,
    VTR_CMD_GEN_TIME_DATA,
    VTR_CMD_GEN_USER_BITS_DATA,
    VTR_CMD_CURRENT_TIME_SENSE,
    VTR_CMD_TIMER1_DATA,
    VTR_CMD_TIMER2_DATA,
    VTR_CMD_LTC_TIME_DATA,
    VTR_CMD_USER_BITS_LTC_DATA,
    VTR_CMD_VITC_TIME_DATA,
    VTR_CMD_USER_BITS_VITC_DATA,
    VTR_CMD_CORRECTED_LTC_TIME_DATA,
    VTR_CMD_HOLD_USER_BITS_LTC_DATA,
    VTR_CMD_HOLD_VITC_TIME_DATA,
    VTR_CMD_HOLD_USER_BITS_VITC_DATA,
    VTR_CMD_IN_DATA_SENSE,
    VTR_CMD_IN_DATA,
    VTR_CMD_OUT_DATA_SENSE,
    VTR_CMD_OUT_DATA,
    VTR_CMD_AUDIO_IN_DATA_SENSE,
    VTR_CMD_AUDIO_IN_DATA,
    VTR_CMD_AUDIO_OUT_DATA_SENSE,
    VTR_CMD_AUDIO_OUT_DATA,
    VTR_CMD_STATUS_SENSE,
    VTR_CMD_STATUS_DATA,
    VTR_CMD_EXTENDED_VTR_STATUS,
    VTR_CMD_EXTENDED_STATUS_DATA,
    VTR_CMD_SIGNAL_CONTROL_SENSE,
    VTR_CMD_SIGNAL_CONTROL_DATA,
    VTR_CMD_LOCAL_KEY_MAP_SENSE,
    VTR_CMD_LOCAL_KEY_MAP_DATA,
    VTR_CMD_HEAD_METER_SENSE,
    VTR_CMD_HEAD_METER_DATA,
    VTR_CMD_REMAINING_TIME_SENSE,
    VTR_CMD_REMAINING_TIME_DATA,
    VTR_CMD_CMD_SPEED_SENSE,
    VTR_CMD_CMD_SPEED_DATA,
    VTR_CMD_EDIT_PRESET_SENSE,
    VTR_CMD_EDIT_PRESET_STATUS,
    VTR_CMD_PREROLL_TIME_SENSE,
    VTR_CMD_PREROLL_TIME_DATA,
    VTR_CMD_TIMER_MODE_SENSE,
    VTR_CMD_TIMER_MODE_STATUS,
    VTR_CMD_RECORD_INHIBIT_SENSE,
    VTR_CMD_RECORD_INHIBIT_STATUS,
    VTR_CMD_DA_INP_EMPH_SENSE,
    VTR_CMD_DA_INPUT_EMPHASIS_DATA,
    VTR_CMD_DA_PB_EMPH_SENSE,
    VTR_CMD_DA_PB_EMPH_DATA,
    VTR_CMD_DA_SAMP_FREQ_SENSE,
    VTR_CMD_DA_SAMP_FREQ_DATA,
    VTR_CMD_CROSS_FADE_TIME_SENSE,
    VTR_CMD_CROSS_FADE_TIME_DATA,
    VTR_CMD_ACK,
    VTR_CMD_NACK,
    VTR_CMD_LAST = VTR_CMD_NACK,
} VTR_CMDS;

/* One row of the command table. */
typedef struct vtr_cmd_desc {
    int id;       /* VTR_CMDS */
    int type;     /* the group nibble of CMD-1 */
    int data_len; /* fixed number of data bytes, or -1 for a variable length */
    int code;     /* CMD-2 */
    const char *name;
} vtr_cmd_t;

/* The digits of a BCD time as decks send it (0xHHMMSSFF): the flag bits
 * some fields carry (drop and colour frame, field, binary groups) are
 * cleared, so the time reads the same with or without them. */
int vtr_cmd_tc_digits(int tc_bcd);

/* The row of id, or NULL outside 1 .. VTR_CMD_LAST. */
const vtr_cmd_t *vtr_cmd_find(int id);

/* The row's name, or "UNDEFINED". */
const char *vtr_cmd_name(int id);

/* The id of the row named name, or VTR_CMD_UNDEFINED. */
int vtr_cmd_by_name(const char *name);

/* Builds the frame of cmd_id into buf (VTR_CMD_BUF_LEN bytes), its length
 * through len. Arguments by row: none without data; one int for fixed data
 * (its low bytes); STATUS_SENSE: int first byte, int count; STATUS_DATA:
 * int first byte s, int count c (0 to 15), const unsigned char *bytes, of
 * which bytes[s] .. bytes[s + c - 1] are sent. Returns 0, -1 for an id not
 * in the table, -3 for REMAINING_TIME_DATA, -22 for a bad status count. */
int vtr_cmd_create(int cmd_id, unsigned char *buf, int *len, ...);
int vtr_cmd_create_va(int cmd_id, unsigned char *buf, int *len, va_list ap);

/* Recognises the bytes received so far (*len of them): -2 while incomplete,
 * -1 when they cannot become a frame of the table (unknown group and code,
 * count against the row's length, checksum), else the row's id with *len
 * set to the frame's length (trailing bytes are ignored). */
int vtr_cmd_probe(const unsigned char *buf, int *len);

/* Probes (a negative answer is returned as is), then delivers the data:
 * fixed length: int *value (data byte 0 lowest); STATUS_DATA: int offset o,
 * int *count, unsigned char status[VTR_STATUS_LEN], the count set to the
 * frame's n and the bytes stored at status[o] on, as many as fit;
 * STATUS_SENSE: int *first, int *count. REMAINING_TIME_DATA: -3. Returns 0
 * otherwise. */
int vtr_cmd_parse(const unsigned char *buf, int len, ...);

#endif
