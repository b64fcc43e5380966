#ifndef VELTROX_VTR_SRV_H
#define VELTROX_VTR_SRV_H

/* One VTR on one serial port. A loop thread owns the port: it sends queued
 * commands and, in between, polls the machine without pause (device type
 * while offline; status bytes two at a time between timecode readings while
 * online), and calls the registered callbacks when the online flag, device
 * type, timecode or a registered status bit changes. Other threads send
 * commands synchronously (one whole exchange) or through the queue.
 *
 * Callbacks run on the loop thread with no lock held and may wait for the
 * GTK thread; the loop and every exchange wait with them. So the service is
 * never stopped on the GTK thread (vtr_srv_stop refuses there): stop it
 * from a worker.
 *
 * Every function answers -2 when given no service. */

#include <stdarg.h>

typedef struct vtr_srv_desc vtr_srv_t;

/* state_val: the new value for states 2 to 4, the registered bit for 5
 * (vtr_srv_get with VTR_SRV_BIT tells its new value). */
typedef void (*vtr_srv_cb)(vtr_srv_t *srv, int state_id, int state_val, void *cookie);

/* States of vtr_srv_reg_state_cb and parameters of vtr_srv_set/_get. */
enum {
    VTR_SRV_PORT = 1,    /* set: const char *path; get: char buf[128] */
    VTR_SRV_ONLINE = 2,  /* get: int * */
    VTR_SRV_MODEL = 3,   /* get: int * (device type, first byte lowest) */
    VTR_SRV_TC = 4,      /* get: int * (BCD 0xHHMMSSFF as the deck sent it) */
    VTR_SRV_BIT = 5,     /* get: int b, int *value */
    VTR_SRV_TC_ONLY = 6, /* set: int (poll the timecode only once online) */
    /* set: int >= 1, the empty reads of about 1 ms an exchange waits for a
     * reply (12); tests whose deck peer shares a loaded machine lengthen it */
    VTR_SRV_REPLY_READS = 7,
    /* get: int b, int *value: as VTR_SRV_BIT, but -1 while the bit's status
     * byte has not been read since the deck came online (a deck that missed
     * one reply reads all clear until it answers its status again) */
    VTR_SRV_BIT_KNOWN = 8,
    /* get: int *: 1 once a time reply has been read since the deck came
     * online, 0 before (VTR_SRV_TC then holds no time the deck gave) */
    VTR_SRV_TC_KNOWN = 9,
    /* get: unsigned *: the replies the loop's exchanges have read so far
     * (it wraps): one that grows after a command of another thread went
     * unanswered shows the deck answers again, which the online flag alone
     * does not (a lost reply of another thread's leaves it as it was) */
    VTR_SRV_ANSWERS = 10,
    /* get: int *tc, unsigned *reads (NULL: not wanted): the time (as
     * VTR_SRV_TC) and 0 when the deck has given one since its last missed
     * reply, read with that word under one lock; else 0 and -EAGAIN (a deck
     * that missed a reply reads 00:00:00:00, which is no time of its: a
     * reader waits for the next one). reads: the time replies read so far
     * (it wraps), so that two readings of one reply count once */
    VTR_SRV_TC_GIVEN = 11,
    /* get: int *: milliseconds since the loop last read a reply of the
     * deck's, -1 before the first: an offline deck heard a moment ago has
     * missed a reply (a late one), no word that it is off */
    VTR_SRV_QUIET_MS = 12,
};

/* The deck's replies of one whole round of the loop's status polls (five
 * status requests of two bytes, a time reading after each): VTR_SRV_ANSWERS
 * grown by this much since a moment means every bit was given again since. */
constexpr unsigned VTR_SRV_STATUS_ROUND = 10;

/* A status bit: byte (b >> 8) & 0xF of the status bytes, mask b & 0xFF. */
#define VTR_BIT_BYTE(b) (((b) >> 8) & 0xF)
#define VTR_BIT_MASK(b) ((b) & 0xFF)

#define VTR_BIT_LOCAL 0x001
#define VTR_BIT_TAPE_OUT 0x020
#define VTR_BIT_EJECT 0x110
#define VTR_BIT_PLAY 0x101
#define VTR_BIT_RECORD 0x102
#define VTR_BIT_REWIND 0x108
#define VTR_BIT_SERVO_REF 0x280
#define VTR_BIT_EDIT_READY 0x520
#define VTR_BIT_RECORD_INHIBIT 0x801
#define VTR_BIT_SERVO_ALARM 0x802
#define VTR_BIT_SYSTEM_ALARM 0x804

/* The named status bits, in display order. */
typedef struct vtr_state_bit_desc {
    int b;
    const char *name;
} vtr_state_bit_t;

#define VTR_STATE_BITS_COUNT 15
extern const vtr_state_bit_t vtr_state_bits_info[VTR_STATE_BITS_COUNT];

/* A stopped service with its port closed; NULL when out of memory. */
vtr_srv_t *vtr_srv_create(void);

/* Stops the service, frees queued commands and callbacks and the record.
 * Returns 0, or -35 on the GTK thread while the loop runs (nothing freed). */
int vtr_srv_destroy(vtr_srv_t *srv);

/* VTR_SRV_PORT (a path of at most 127 characters, else -22),
 * VTR_SRV_TC_ONLY or VTR_SRV_REPLY_READS (below 1: -22); other params -3. */
int vtr_srv_set(vtr_srv_t *srv, int param, ...);
/* VTR_SRV_PORT to VTR_SRV_BIT, VTR_SRV_BIT_KNOWN, VTR_SRV_TC_KNOWN,
 * VTR_SRV_ANSWERS, VTR_SRV_TC_GIVEN (-EAGAIN while no time is given) and
 * VTR_SRV_QUIET_MS;
 * other params -3. A bit outside the ten status bytes reads as 0. */
int vtr_srv_get(vtr_srv_t *srv, int param, ...);

/* Registers func for state 2 to 5 (state_val: the bit b for 5, else
 * ignored); the newest registration is called first. Returns 0, -22 for an
 * unknown state or a bit outside the ten status bytes, -12. */
int vtr_srv_reg_state_cb(vtr_srv_t *srv, int state_id, int state_val, vtr_srv_cb func,
                         void *cookie);

/* Starts the loop thread: 0, or -4 when it runs. The thread opens the port;
 * a port that will not open leaves the service offline (one log line, also
 * when the service is stopped before the thread has run). */
int vtr_srv_start(vtr_srv_t *srv);
/* Stops and joins it: 0, -4 when none runs, -35 on the GTK thread. */
int vtr_srv_stop(vtr_srv_t *srv);

/* Builds the frame of cmd with its arguments (as vtr_cmd_create) into
 * buffer (VTR_CMD_BUF_LEN bytes, or NULL for one of its own) and exchanges
 * it; the reply stays in buffer. Returns the reply's id, -3 when the frame
 * cannot be built or the reply is not a frame, -4 when the port is closed,
 * -5 when nothing came back that answers the command (a reply that cannot,
 * the late answer of an earlier exchange, is dropped: vtr_reply.h). */
int vtr_srv_send_cmd_sync(vtr_srv_t *srv, unsigned char *buffer, int cmd, ...);

/* Queues the frame of cmd for the loop's next turn; its reply is tracked as
 * a poll's. Returns 0, or -3 when it cannot be built (nothing queued). */
int vtr_srv_send_cmd_async(vtr_srv_t *srv, int cmd, ...);
int vtr_srv_send_cmd_async_va(vtr_srv_t *srv, int cmd, va_list ap);

/* One exchange of the frame of *len bytes in buffer (VTR_CMD_BUF_LEN
 * bytes); the reply replaces it and *len becomes its length. Results as
 * vtr_srv_send_cmd_sync. */
int vtr_srv_send_cmd_sync_raw(vtr_srv_t *srv, unsigned char *buffer, int *len);

#endif
