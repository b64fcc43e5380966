#ifndef SRV_INSTANCE_H
#define SRV_INSTANCE_H

/* The application record's life cycle:
 *
 *     app = instance_create(argc, argv);   options parsed (usage on failure)
 *     instance_init(app);                  network, console, lock; then the
 *                                          client pool (veltrox_init)
 *     app->window = ui_create(app); ...    window, then under the GDK lock the
 *     instance_lib_dialog_create(app);     selection dialog and the threads
 *     playlist_item_thumb_start(app); control_run(app); gtk_main();
 *     instance_lib_dialog_destroy(app);
 *     instance_release(app);               joins the stop thread
 *     instance_destroy(app);
 */

#include "srv/srvui_app.h"

instance_t *instance_create(int argc, char **argv);
int instance_init(instance_t *app);
int instance_lib_dialog_create(instance_t *app);
int instance_lib_dialog_destroy(instance_t *app);
void instance_release(instance_t *app);
/* Frees the record and what it still holds (the clips left in the slots, the
 * server list, the queue). */
void instance_destroy(instance_t *app);

#endif
