#ifndef VELTROX_LIBRARY_H
#define VELTROX_LIBRARY_H

/* The media library browser's record, embedded by the programs that show the
 * library. The program fills the server's address and its options before
 * library_init. */

typedef struct library_desc {
    char host[260]; /* library server "HOST:PORT" */
    char url[260];  /* its XML-RPC endpoint */
    int f_no_thumbs; /* item rows show the clip icon instead of a thumbnail */
} library_t;

#endif
