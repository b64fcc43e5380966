/*
 * Fills the browser's folder, clip and subclip icon slots from compiled-in inline pictures;
 * release drops every slot's reference and leaves all slots NULL.
 */
#include "common/library/library_icons.h"

/* Generated at build time by library_icons_gen. */
#include "library_icons/library_icons_pixdata.h"

void library_icons_load(library_t *lib)
{
    const guint8 *const pictures[] = {library_item_dir, library_item_clip, library_item_subclip};
    const int slots[] = {LIBRARY_ICON_DIR, LIBRARY_ICON_CLIP, LIBRARY_ICON_SUBCLIP};
    // A filled slot is kept, so loading twice takes no second reference.
    for (int k = 0; k < 3; k++)
        if (!lib->icons[slots[k]])
            lib->icons[slots[k]] = gdk_pixbuf_new_from_inline(-1, pictures[k], FALSE, NULL);
}

void library_icons_release(library_t *lib)
{
    for (GdkPixbuf *&icon : lib->icons) {
        if (icon)
            g_object_unref(icon);
        icon = NULL;
    }
}
