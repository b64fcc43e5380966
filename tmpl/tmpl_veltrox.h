#ifndef TMPL_VELTROX_H
#define TMPL_VELTROX_H

/* A graphics template as the library server stores it: a name and up to 64
 * layers, each kept on the server as one text of "key: value" lines (the
 * layer text form). Writer, reader and the operations on a template's layer
 * list. GTK thread only; no locks, no global state. */

#include <time.h>

enum {
    TMPL_LAYERS_MAX = 64,
    TMPL_KEYS_MAX = 64, /* intermediate keyframes of one layer */
    TMPL_SHORT_TEXT = 32,
};

/* Layer flags */
enum {
    TMPL_LAYER_IN = 0x01,
    TMPL_LAYER_OUT = 0x02,
    TMPL_LAYER_DUR = 0x04,
    TMPL_LAYER_RESOURCE = 0x08,
    TMPL_LAYER_RES_OUT = 0x10,
    TMPL_LAYER_RES_IN = 0x20,
    TMPL_LAYER_RES_BEHAVE = 0x40,
    TMPL_LAYER_TEXT = 0x80,
};

typedef struct veltrox_lib_tmpl_key_desc {
    int pos; /* intermediate: >= 0 from IN, < 0 back from OUT */
    int x, y, w, h, a;
    int pos_real; /* absolute preview frame, laid out by the keyframe editor */
} veltrox_lib_tmpl_key_t;

typedef struct veltrox_lib_tmpl_layer_desc {
    int flags;
    int in, out, dur;
    int in_frames, out_frames; /* laid out by the keyframe editor, never stored */
    char *resource;
    char *matte;
    int res_in, res_out, res_behave;
    char *text;
    char *family;
    char *font_style;
    int size;
    int align;
    int pad;
    int rotate;
    int font_weight;
    int font_stretch;
    int outline;
    char fgcolour[TMPL_SHORT_TEXT];
    char bgcolour[TMPL_SHORT_TEXT];
    char olcolour[TMPL_SHORT_TEXT];
    char width_crop[TMPL_SHORT_TEXT];
    char width_fit[TMPL_SHORT_TEXT];
    char line_spacing[TMPL_SHORT_TEXT];
    int wrap_width;
    int wrap_type;
    int halign;
    int valign;
    int distort;
    int progressive;
    struct {
        int count; /* intermediate keyframes */
        /* 0 start, 1 end, 2 .. count+1 the intermediate ones in their order */
        veltrox_lib_tmpl_key_t list[TMPL_KEYS_MAX + 2];
    } keys;
    char *comment;
    int text_target; /* 0 text, 1 markup, 2 file */
} veltrox_lib_tmpl_layer_t;

typedef struct veltrox_lib_tmpl_template_desc {
    char *name;
    int cnt;
    veltrox_lib_tmpl_layer_t *layers[TMPL_LAYERS_MAX];
    /* Layer texts the server listed past the 64 the builder holds, kept as
     * they came and stored back after the others, so no save drops them. */
    char **rest;
    int rest_cnt;
} veltrox_lib_tmpl_template_t;

/* The layer's text form, on the heap (free() it); NULL when out of memory. */
char *veltrox_lib_tmpl_layer_compose(const veltrox_lib_tmpl_layer_t *layer);

/* Reads a layer from its text form; `text` is the caller's and is changed by
 * the reading. NULL when the text holds no key line. */
veltrox_lib_tmpl_layer_t *veltrox_lib_tmpl_layer_create(char *text);

/* Clear the caller's pointer and free; -22 for a NULL pointer or record. */
int veltrox_lib_tmpl_layer_release(veltrox_lib_tmpl_layer_t **player);

/* A template from the server's layer texts (NULL-terminated; texts without a
 * key line are skipped; past 64 layers the rest are kept in `rest`). */
veltrox_lib_tmpl_template_t *veltrox_lib_tmpl_template_create(const char *name,
                                                              char **texts);
int veltrox_lib_tmpl_template_release(veltrox_lib_tmpl_template_t **ptmpl);

/* The layer texts a store sends: every layer's text form, the kept texts of
 * `rest` after them; a NULL-terminated heap list (free each and the list),
 * NULL when out of memory. */
char **veltrox_lib_tmpl_template_texts(const veltrox_lib_tmpl_template_t *tmpl);

/* Stores every layer under the template's name, the kept texts of `rest`
 * after them; the server's result, or a negative error. The record is not
 * changed. */
int veltrox_lib_tmpl_template_save(char *lib_url, veltrox_lib_tmpl_template_t *tmpl);

/* Layer list operations: the new count, -12 at 64 layers, -2 for an index
 * outside the layers; a refused call leaves the template unchanged. */
int veltrox_lib_tmpl_template_new_layer(veltrox_lib_tmpl_template_t *tmpl,
                                        const char *comment, int is_text);
int veltrox_lib_tmpl_template_del_layer(veltrox_lib_tmpl_template_t *tmpl, int idx);
int veltrox_lib_tmpl_template_copy_layer(veltrox_lib_tmpl_template_t *tmpl, int idx);

/* The writer's "created at" clock; tests pin it. NULL restores time(). */
void veltrox_lib_tmpl_clock_set(time_t (*clock)(time_t *));

#endif
