#ifndef INGEST_UI_CRASHRECORD_H
#define INGEST_UI_CRASHRECORD_H

/* The crash record controls of a sub-application's channel panel: record,
 * second record, pause, unpause, stop, and the position display's right
 * release (next segment, named by the operator) and middle press (next
 * segment, named silently). Also keeps the channel's last status value,
 * which the record buttons ask about. GTK thread, from instance_init. */

#include "ingest/instance.h"

/* The title and proposal of the custom start timecode question. */
#define UI_CRASHRECORD_TC_QUESTION "Override CUSTOM timecode"

void ui_crashrecord_attach(app_base_t *ctx);

/* The record button: the non-idle question, the custom start timecode,
 * then crashrecord_cue. The cue's result; 0 when the operator declined. */
int ui_crashrecord_rec(app_base_t *ctx);

/* 1 when the channel's record timecode source is the custom one (3). */
int ui_crashrecord_custom_tc_src(app_base_t *ctx);

#endif
