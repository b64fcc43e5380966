#ifndef VELTROX_FILETRANSFER_H
#define VELTROX_FILETRANSFER_H

/* The two queue services beside the library: file transfer between the
 * library and remote targets ("VeltroxFileTransfer") and the transcoder
 * ("VeltroxFileTranscoder"). Each function takes the service's URL first and
 * returns the reply's "result" (a negative one unchanged), -14 when the call
 * or its reply failed, or -12 when memory ran out.
 *
 * The list functions fill at most `limit` records of the caller's array in
 * the service's order and allocate nothing; the records are large, so
 * callers keep these arrays on the heap. Each record written is cleared
 * first. A `limit` of 0 or less writes nothing and gives 0. */

#include <stdint.h>

/* One transfer target. `passw` is held in memory only: never logged. */
typedef struct veltrox_filetransfer_target_desc {
    char id[260];
    char type[260];
    char title[260];
    char host[260];
    char port[260];
    char path[260];
    char login[260];
    char passw[260];
} veltrox_filetransfer_target_t;

typedef struct veltrox_filetransfer_request_desc {
    int id;
    char target[260]; /* the target's id */
    int f_import;     /* copy from the target into the library */
    int f_delete;     /* delete the source afterwards */
    char object_local[4096];
    char object_remote[4096];
    int progress;
    int state;
    char error[260];
    int64_t updated;
    int64_t created;
    char path_local[4096]; /* the application's own */
} veltrox_filetransfer_request_t;

typedef struct veltrox_filetranscoder_object_desc {
    char object[4096];
    char local[4096];
} veltrox_filetranscoder_object_t;

typedef struct veltrox_filetranscoder_request_desc {
    int id;
    int64_t updated;
    int64_t created;
    int f_delete;
    veltrox_filetranscoder_object_t src; /* only src.object is sent */
    veltrox_filetranscoder_object_t dst; /* only dst.object is sent */
    char in[260];  /* start within the source, as text */
    char dur[260]; /* duration, as text */
    char factory[260];
    char profile[260];
    char audio_map[260];
    int audio_conf; /* record channel configuration index */
    int progress;
    int state;
    char error[260];
    char timecode[260];
    char osd[260];
    char transfer_target[260]; /* a target's id, or empty for none */
    int transfer_f_delete;
} veltrox_filetranscoder_request_t;

/* Returns the number of records written; when an element fails to decode,
 * the walk stops there and the server's result is returned. */
[[nodiscard]] int veltrox_filetransfer_targets_list(char *url, int offset, int limit,
                                                    veltrox_filetransfer_target_t *trg);
[[nodiscard]] int veltrox_filetransfer_requests_list(char *url, int type, int offset, int limit,
                                                     veltrox_filetransfer_request_t *req);
/* Clears *req and fills it from the service's request `id`. */
[[nodiscard]] int veltrox_filetransfer_request_get(char *url, int id,
                                                   veltrox_filetransfer_request_t *req);
/* Sends target, f_import, f_delete, object_local and object_remote. */
[[nodiscard]] int veltrox_filetransfer_request_add(char *url, veltrox_filetransfer_request_t *req);
[[nodiscard]] int veltrox_filetransfer_request_del(char *url, int id);
[[nodiscard]] int veltrox_filetransfer_request_cancel(char *url, int id);
[[nodiscard]] int veltrox_filetransfer_request_restart(char *url, int id);
[[nodiscard]] int veltrox_filetransfer_probe(char *url, char *target, char *object);
/* Appends the names under `object` on `target` to the NULL-terminated heap
 * list *plist (started when NULL); the list stays the caller's whatever the
 * result. Returns the number appended, or -14. */
[[nodiscard]] int veltrox_filetransfer_list(char *url, char *target, char *object, char ***plist);

[[nodiscard]] int veltrox_filetranscoder_requests_list(char *url, int type, int offset, int limit,
                                                       veltrox_filetranscoder_request_t *req);
/* Sends the thirteen fields the service takes; src.local and dst.local stay
 * home. */
[[nodiscard]] int veltrox_filetranscoder_request_add(char *url,
                                                     veltrox_filetranscoder_request_t *req);
[[nodiscard]] int veltrox_filetranscoder_request_del(char *url, int id);
[[nodiscard]] int veltrox_filetranscoder_request_cancel(char *url, int id);
[[nodiscard]] int veltrox_filetranscoder_request_restart(char *url, int id);

#endif
