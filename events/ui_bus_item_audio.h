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

/* The number at the start of an amplification text, within the scale's
 * range; 0 when there is none. Read with a decimal point in any locale. */
double ui_bus_item_amp_value(const char *text);

/* v as "%.1fdB" with a decimal point in any locale. Returns buf. */
char *ui_bus_item_amp_text(double v, char *buf, size_t lim);

#endif
