#ifndef VELTROX_LIBRARY_TRANSCODER_DLG_H
#define VELTROX_LIBRARY_TRANSCODER_DLG_H

/* The "Transcode settings" dialog (mode and encoder, audio configuration
 * and map, timecode, on-screen display, transfer target) and the copying of
 * its answers into a transcoder request; shared by the library pane and the
 * playout programs' block transcode. GTK thread, GDK lock held. */

#include "common/library/library.h"

typedef struct library_transcoder_dlg_result_desc {
    char mode_name[260];
    char enc_name[260];
    char audio_map[260];
    char timecode[260];
    char osd[260];
    int audio_conf;
    char transfer_target[260]; /* a target's id; empty: no transfer */
    int transfer_f_delete;
} library_transcoder_dlg_result_t;

/* The modal dialog on the library server's modes and transfer targets:
 * 1 with res filled when accepted, 0 when cancelled or closed, -14 when the
 * modes cannot be read ("Failed to get IO channel modes" shown). A timecode
 * that does not read back unchanged is refused ("Wrong timecode value!")
 * and the dialog runs again. */
int library_transcoder_dlg(library_t *lib, library_transcoder_dlg_result_t *res);

/* Copies the answers into req: profile "mode/encoder", the timecode when
 * one was given, audio, display and transfer as they are. 0. */
int library_transcoder_dlg_result_setup_req(library_transcoder_dlg_result_t *enc,
                                            veltrox_filetranscoder_request_t *req);

/* 1 when a typed timecode reads back to itself in the current mode. */
int library_transcoder_tc_valid(const char *tc);

#endif
