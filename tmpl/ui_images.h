#ifndef TMPL_UI_IMAGES_H
#define TMPL_UI_IMAGES_H

/* The program's pictures, compiled in as gdk-pixbuf inline data. */

#include <glib.h>

extern const guint8 tmpl_image_logo[], tmpl_image_icon_16[], tmpl_image_icon_32[],
    tmpl_image_icon_48[];

/* The preview's transport buttons. */
extern const guint8 tmpl_image_subclip_goto_markin[], tmpl_image_subclip_goto_markout[],
    tmpl_image_subclip_markin[], tmpl_image_subclip_markout[], tmpl_image_subclip_one_sec_minus[],
    tmpl_image_subclip_one_sec_plus[], tmpl_image_subclip_play[], tmpl_image_subclip_pause[],
    tmpl_image_subclip_step_back[], tmpl_image_subclip_step_forward[];

#endif
