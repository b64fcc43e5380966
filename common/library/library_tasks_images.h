#ifndef VELTROX_LIBRARY_TASKS_IMAGES_H
#define VELTROX_LIBRARY_TASKS_IMAGES_H

/* The task windows' pictures, drawn at build time by
 * library_tasks_images_gen and compiled in as gdk-pixbuf inline data. */

#include <glib.h>

namespace library_tasks_images {
extern const guint8 library_tasks_refresh[], library_tasks_restart[], library_tasks_delete[],
    library_tasks_cancel[];
extern const guint8 transfer_dir_e[], transfer_dir_ed[], transfer_dir_i[], transfer_dir_id[];
extern const guint8 transfer_state_pending[], transfer_state_started[], transfer_state_done[],
    transfer_state_error[], transfer_state_cancel[];
extern const guint8 transcoder_state_pending[], transcoder_state_started[],
    transcoder_state_done[], transcoder_state_error[], transcoder_state_cancel[];
} // namespace library_tasks_images

#endif
