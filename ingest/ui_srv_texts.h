#ifndef INGEST_UI_SRV_TEXTS_H
#define INGEST_UI_SRV_TEXTS_H

/* What the channel panel shows for one channel status, worked out on the
 * status thread without touching a widget. */

#include "client/veltrox_io.h"

enum ui_srv_rec_labels {
    REC_LABEL_EMPTY = 0,
    REC_LABEL_REC = 1,
    REC_LABEL_PAUSED = 2,
    REC_LABEL_CUED = 3,
    REC_LABEL_PLAY = 4,
    REC_LABEL_LAST = 5,
};

typedef struct ui_srv_texts_desc {
    int f_online;    /* the channel answered */
    int f_recording; /* recording side: the highlight is in force */
    int rec_label;   /* ui_srv_rec_labels; meaningful only online */
    char status[64]; /* untranslated state text, "" offline */
    char clip[260];
    char position[32];
} ui_srv_texts_t;

/* tc_switch_val: 0 shows the recording's duration, 1 its timecode. */
void ui_srv_texts(const veltrox_status_t *status, int tc_switch_val, ui_srv_texts_t *texts);

/* The state text while a stop is asked for and not confirmed: a channel
 * that does not answer or still records says so; one out of record mode
 * keeps its own text. */
void ui_srv_texts_stop_asked(ui_srv_texts_t *texts);

#endif
