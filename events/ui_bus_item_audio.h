#ifndef VELTROXBOX_UI_BUS_ITEM_AUDIO_H
#define VELTROXBOX_UI_BUS_ITEM_AUDIO_H

/* The item dialog's two audio sub-dialogs. Each edits the text of one entry
 * of the item dialog and changes nothing else; the event changes only when
 * the item dialog ends with OK. GTK thread only. */

#include <gtk/gtk.h>

#include <stddef.h>

/* The amplification range of the audio-amp scale, in dB, and its step. */
#define UI_BUS_ITEM_AMP_MIN (-12.0)
#define UI_BUS_ITEM_AMP_MAX 12.0
#define UI_BUS_ITEM_AMP_STEP 0.5

/* "Audio Mapping configuration": the audio-map editor set from the entry;
 * OK puts its map into the entry. */
void ui_bus_item_amap_dialog(GtkWidget *parent, GtkWidget *entry);

/* "Audio Amp configuration": a scale set from the entry; OK writes its value
 * into the entry as "%.1fdB". */
void ui_bus_item_aamp_dialog(GtkWidget *parent, GtkWidget *entry);

/* An amplification text as the scale starts at: the number (a "dB" after
 * it allowed), read with a decimal point in any locale. 0 with it in *v
 * (an empty text is 0); -ERANGE outside the scale's range, *v then its
 * nearer end; -EINVAL for a text that is not a number, *v 0. msg gets the
 * words for the last two. */
int ui_bus_item_amp_read(const char *text, double *v, char *msg, size_t msg_len);
/* The same, *v alone. */
double ui_bus_item_amp_value(const char *text);

/* v as "%.1fdB" with a decimal point in any locale. Returns buf. */
char *ui_bus_item_amp_text(double v, char *buf, size_t lim);

#endif
