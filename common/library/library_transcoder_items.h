#ifndef VELTROX_LIBRARY_TRANSCODER_ITEMS_H
#define VELTROX_LIBRARY_TRANSCODER_ITEMS_H

/* Queueing transcodes of library items and subclips, and loudness
 * normalisation of items, from the library pane. GTK thread, GDK lock
 * held. */

#include "common/library/library_transcoder_dlg.h"
#include "common/srv/srv_result.h"

#include <stddef.h>

/* Queues one request per item, then per subclip, on the dialog's answers;
 * dst_path_overrided (NULL: none) is the destination folder. Each request
 * not done is noted in told (may be NULL); once one is left unanswered the
 * rest are not sent. Returns 0 or minus the number of requests not done.
 * Called on the GTK thread, the look-ups and requests are made off it
 * (srv_long_press), which keeps drawing and shows how far they have come. */
int library_transcoder_items_add(library_t *lib, veltrox_lib_item_t *items, int items_cnt,
                                 veltrox_lib_subclip_t *subclips, int subclips_cnt,
                                 library_transcoder_dlg_result_t *enc,
                                 const char *dst_path_overrided, srv_result_batch_t *told);

/* The settings dialog, then (without a transfer target) the destination
 * folder, then the queueing, the requests not done told in one box. -12
 * without memory, -2 with nothing to transcode, else the dialog's
 * result. */
int library_transcoder_items_dlg(library_t *lib, veltrox_lib_item_t *items, int items_cnt,
                                 veltrox_lib_subclip_t *subclips, int subclips_cnt);

/* The pane's "Transcode selected items" and "Normalize audio of selected
 * items" handlers; the normalisation's requests are made as the transcode's
 * are. */
void library_transcoder_item(GtkWidget *button, library_t *lib);
void library_audionorm_item(GtkWidget *button, library_t *lib);

/* Destinations (dst: size bytes; a path that does not fit is cut). */
/* An item: folder "/" name (or the full path without a folder), the file
 * name's extension dropped, "_mode_enc" appended. */
void library_transcoder_dst_item(const veltrox_lib_item_t *item, const char *folder,
                                 const char *mode_name, const char *enc_name, char *dst,
                                 size_t size);
/* A subclip: the parent's folder (or folder), the cleaned title, "_%05d" of
 * mark-in and of duration, "_mode_enc". */
void library_transcoder_dst_subclip(const veltrox_lib_subclip_t *sub, const char *folder,
                                    const char *mode_name, const char *enc_name, char *dst,
                                    size_t size);
/* Loudness: the full path without the file name's extension, "_", the
 * profile and "LUFS.mxf". */
void library_audionorm_dst(const char *full, const char *profile, char *dst, size_t size);

/* Cuts path at the last "." of its file name; a "." in a folder name stays. */
void library_path_cut_ext(char *path);

/* The folder the operator's pick in a destination dialog names: one folder
 * and no item gives that folder, one item and no folder the item's folder
 * ("/" for an item in the root); 0 then, -2 for any other pick. */
int library_pick_folder(int paths_cnt, char **paths, int items_cnt, char **items, char *folder,
                        size_t size);

/* Asks for a destination folder in a select-item dialog titled "Override
 * destination path" opened at "/": 0 with folder filled, -2 when the pick
 * names none (cancel too). */
int library_ask_destination_folder(library_t *lib, char *folder, size_t size);

/* The loudness levels a normalisation may aim at, in LUFS: 0 is full
 * scale, and below -70 is under the measurement's own gate. */
#define LIBRARY_AUDIONORM_MIN (-70.0)
#define LIBRARY_AUDIONORM_MAX 0.0

/* A loudness level as typed: 0 with the number in *v; -EINVAL for a text
 * that is not one number, -ERANGE for one outside the levels above, *v
 * then unchanged and msg holding the operator's words. */
int library_audionorm_level(const char *text, double *v, char *msg, size_t msg_len);

#endif
