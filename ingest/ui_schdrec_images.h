#ifndef INGEST_UI_SCHDREC_IMAGES_H
#define INGEST_UI_SCHDREC_IMAGES_H

/* The scheduled record panel's pictures, compiled in as gdk-pixbuf inline
 * data. */

#include <glib.h>

extern const guint8 schdrec_channel_stop_image[];

extern const guint8 button_schd_ctl_trim_m_image[], button_schd_ctl_trim_p_image[],
    button_schd_ctl_stop_image[];

extern const guint8 schdrec_logo_image[];

#endif
