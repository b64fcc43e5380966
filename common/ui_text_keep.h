#ifndef VELTROX_COMMON_UI_TEXT_KEEP_H
#define VELTROX_COMMON_UI_TEXT_KEEP_H

/* Stored texts shown in a dialog and written back on OK. Files and servers
 * may hold bytes that are not UTF-8 (Latin-1 names); GTK cuts such a text at
 * its first bad byte, so a field written back from the widget would lose
 * its end although the operator never touched it. A stored text is shown
 * readably (bytes that are not UTF-8 read as Latin-1) and, when the field
 * still shows what it was given, its bytes go back as they were; a changed
 * field gives what was typed.
 *
 *     ui_text_keep_entry_set(entry, rec->title);
 *     ui_text_keep_note(dialog, 0);            after the fields are set
 *     ... OK:  strlcpy(rec->title, ui_text_keep_entry_get(entry), n);
 *
 * GTK thread only for the widget functions. */

#include <gtk/gtk.h>

/* The UTF-8 text to show for stored: stored itself when it is UTF-8, else
 * its bytes read as Latin-1. *latin1 (may be NULL) tells which. g_free it. */
char *ui_text_keep_shown(const char *stored, int *latin1);

/* What to store for a field shown from stored that now reads now: stored
 * when now is still the text shown for it, else now. */
const char *ui_text_keep_pick(const char *stored, const char *now);

/* Shows stored in the entry (after its filters and length limit are set)
 * and remembers it; 1 when the text shown is read as Latin-1, else 0. */
int ui_text_keep_entry_set(GtkWidget *entry, const char *stored);

/* The entry's stored bytes while it shows what ui_text_keep_entry_set put
 * there, else its text as typed. The text of an entry never set so. Valid
 * until the entry changes or is set again. */
const char *ui_text_keep_entry_get(GtkWidget *entry);

/* How many entries inside w (itself included) show a stored text read as
 * Latin-1: for a panel that tells it in a line of its own. */
int ui_text_keep_count(GtkWidget *w);

/* The dialog's note (a line at the end of its content area) that texts
 * which are not UTF-8 are shown as Latin-1 and kept unless changed: shown
 * when an entry inside the dialog shows such a text, or more > 0 (texts the
 * dialog shows otherwise, such as tree cells); hidden otherwise. */
void ui_text_keep_note(GtkWidget *dialog, int more);

/* The note's words. */
const char *ui_text_keep_note_text(void);

#endif
