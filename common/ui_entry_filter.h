#ifndef VELTROX_COMMON_UI_ENTRY_FILTER_H
#define VELTROX_COMMON_UI_ENTRY_FILTER_H

/* Character filters and the timecode completion of text entries. Runs on
 * the GTK thread. */

#include <gtk/gtk.h>

/* The character sets of an entry filter, kept on the entry under the key
 * "ui_attach_entry_filter_t". */
typedef struct ui_attach_entry_filter_desc {
    char *allow_chars_only;
    char *drop_chars_only;
} ui_attach_entry_filter_t;

/* A timecode completion, kept on the entry under "tc_completition_t". */
typedef struct tc_completition_desc {
    GtkWidget *entry;
    GtkEntryCompletion *completition;
} tc_completition_t;

/* Either set may be NULL. Characters in the drop set, and characters outside
 * the allow set when there is one, never reach the entry. */
void ui_attach_entry_filter(GtkWidget *entry, const char *allow_chars_only,
                            const char *drop_chars_only);
void ui_attach_entry_filter_media_id(GtkWidget *entry);
void ui_attach_entry_filter_timecode(GtkWidget *entry);
/* The timecode filter plus a completion that proposes the typed digits as
 * a full timecode (1230 proposes 00:12:30:00). */
void ui_attach_tc_completition(GtkWidget *entry);

#endif
