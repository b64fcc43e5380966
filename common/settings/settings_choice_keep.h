#ifndef VELTROX_COMMON_SETTINGS_CHOICE_KEEP_H
#define VELTROX_COMMON_SETTINGS_CHOICE_KEEP_H

/* A channel setting shown as a choice of rows, row i for the value "i". A
 * stored value that is no row (a number past the rows, any other text) is
 * shown as a row of its own, chosen, and written back as the channel holds
 * it unless the operator chooses another row: OK never turns a value the
 * dialog does not know into 0. GTK thread. */

#include <gtk/gtk.h>

#include <stddef.h>

/* Chooses the row of stored in combo (its n rows filled): the row whose
 * number stored is, else a row of its own for stored. An empty stored
 * value (the channel reports none) chooses row 0. */
void settings_choice_keep_set(GtkWidget *combo, int n, const char *stored);

/* The value to write: the stored text while its own row is chosen, else
 * the chosen row's number (0 when none is chosen). */
const char *settings_choice_keep_get(GtkWidget *combo, char *buf, size_t len);

#endif
