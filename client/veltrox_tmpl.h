#ifndef VELTROX_TMPL_H
#define VELTROX_TMPL_H

/* The library server's graphics templates: listing them and their variables,
 * reading and writing their layer texts, managing them by name, listing the
 * server's fonts, inserting a template into a channel's playlist and having
 * the library render one into a file.
 *
 * Lists handed out are NULL-terminated heap arrays of heap strings that the
 * caller frees (every string, then the array). The layer and font lists
 * append to the list passed in, or start one when *plist is NULL. */

/* Template names; variable names of template `tmpl`. *plist is NULL unless a
 * list was made. Return the number of names, a negative server result or
 * -14. */
[[nodiscard]] int veltrox_lib_list_templates(char *url, char ***plist);
[[nodiscard]] int veltrox_lib_list_template_vars(char *url, char *tmpl, char ***plist);

/* Appends the layer texts of template `name`. Returns the number of layers
 * appended, the server's negative "result", or -14 when the call failed or
 * its reply, or any layer in it, could not be read whole; nothing is
 * appended but on success. */
[[nodiscard]] int veltrox_lib_tmpl_get(char *url, char *name, char ***plist);

/* Stores the NULL-terminated layer texts as template `name`'s layers (a NULL
 * list stores none). */
[[nodiscard]] int veltrox_lib_tmpl_set(char *url, char *name, char **plist);

[[nodiscard]] int veltrox_lib_tmpl_add(char *url, char *name);
[[nodiscard]] int veltrox_lib_tmpl_del(char *url, char *name);
[[nodiscard]] int veltrox_lib_tmpl_rename(char *url, char *src, char *dst);
[[nodiscard]] int veltrox_lib_tmpl_replace(char *url, char *src, char *dst);
[[nodiscard]] int veltrox_lib_tmpl_clone(char *url, char *src, char *dst);

/* Appends the server's fonts as "family<TAB>style" texts. Return the number
 * appended, or -14; the server's "result" is not tested. */
[[nodiscard]] int veltrox_lib_tmpl_fonts(char *url, char ***plist);
[[nodiscard]] int veltrox_lib_tmpl_fonts2(char *url, char ***plist);

/* Assets and variables, for the two calls below: with a count of 0 or more
 * the arrays hold that many entries (NULL ones are skipped); with a negative
 * count they are NULL-terminated. A NULL array is taken as empty. A variable
 * named twice keeps its last value. A NULL cookie is sent as "". */

/* Inserts media `name` marked `in` to `out` at `idx` (-1 appends) in the
 * channel's playlist, played through the templates `assets_list`. */
[[nodiscard]] int veltrox_playlist_insert_template(char *url, int idx, char *name, int in, int out,
                                                   int assets_count, char **assets_list,
                                                   int metas_count, char **metas_key,
                                                   char **metas_val, char *cookie);

/* Has the library render media `name` through the templates into a file,
 * whose name it copies into `dst` (260 characters). Returns the server's
 * result, or -14 with `dst` unchanged. */
[[nodiscard]] int veltrox_lib_build_template(char *url, char *dst, char *name, int in, int out,
                                             int assets_count, char **assets_list, int metas_count,
                                             char **metas_key, char **metas_val, char *cookie);

#endif
