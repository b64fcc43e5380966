#ifndef VELTROX_COMMON_SAVE_OVER_H
#define VELTROX_COMMON_SAVE_OVER_H

/* A file loaded with records left out: a save back over it writes the file
 * without them, and they are gone for good. So the first such save asks the
 * operator; an OK, a save to another file or a load that left nothing out
 * ends the questions. GTK thread. */

typedef struct save_over_desc {
    bool f_skipped = false; /* the file holds records the program does not */
} save_over_t;

/* After a load of the file the next save writes over: the records it left
 * out (0: none). */
void save_over_loaded(save_over_t *s, int skipped);

/* After a save to another file: that file holds all there is. */
void save_over_saved_as(save_over_t *s);

/* Before a save over the loaded file filename: 1 to write it (nothing was
 * left out, or the operator answered the question with OK), 0 when the
 * operator cancelled, and nothing may be written. */
int save_over_ask(save_over_t *s, const char *filename);

#endif
