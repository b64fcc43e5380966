#ifndef TMPL_OP_FONTS_H
#define TMPL_OP_FONTS_H

/* The library server's font list: one entry per family and style, with the
 * names of Pango's styles, weights and stretches and the description shown
 * in the attribute editor's "Style/Desc" list. */

#include <stddef.h>

typedef struct fonts_desc_desc {
    int style;   /* 0 normal, 1 oblique, 2 italic */
    int weight;  /* Pango weight, 400 normal */
    int stretch; /* 0 to 8, 4 normal */
} fonts_desc_t;

typedef struct fonts_list_desc {
    int count;
    char **families;      /* heap texts */
    fonts_desc_t **descs; /* index i of both: the server's i-th usable entry */
    int unread;           /* the last reload's error when it failed, else 0 */
} fonts_t;

const char *tmpl_font_style_name(int style);
const char *tmpl_font_weight_name(int weight);
const char *tmpl_font_stretch_name(int stretch);
#define PANGO_STYLE_NAME(style) tmpl_font_style_name(style)
#define PANGO_WEIGHT_NAME(weight) tmpl_font_weight_name(weight)
#define PANGO_STRETCH_NAME(stretch) tmpl_font_stretch_name(stretch)

/* The entry's description: its non-normal style, weight and stretch names
 * joined by blanks, or "Normal". Returns desc. */
char *tmpl_op_fonts_desc(const fonts_desc_t *font, char *desc, size_t size);

/* Fills the list from the server's "family<TAB>style/weight/stretch" texts;
 * entries without a TAB are dropped. Returns the count kept, or the server's
 * error with the list unchanged. */
int tmpl_op_fonts_fill(fonts_t *fonts, char **entries, int count);
void tmpl_op_fonts_free(fonts_t *fonts);

struct instance_desc;
/* Asks the library server for its fonts; the count or the server's error,
 * which is also kept in `unread` (the list then unchanged). */
int tmpl_op_fonts_reload(struct instance_desc *app);

#endif
