/*
 * Runs one VTR on a serial port through a loop thread that opens the port, drains the async queue,
 * then sends one poll, round after round until f_exit is set. Every exchange, queued, polled or
 * sent synchronously by another thread, goes through vtr_srv_send_cmd_sync_raw under
 * serial_port_lock. Loop results pass to vtr_srv_check_state_after_cmd, which updates curr_status
 * under lock, diffs it against prev_status and calls the callbacks after the lock is released.
 * Settings, the queue, callbacks and status records share lock. start must precede stop, and
 * destroy stops first, then frees.
 */
#include "common/vtr/vtr_srv.h"
#include "platform/platform_mutex.h"

#include "common/ui_gtk_thread.h"
#include "common/vtr/vtr_cmd.h"
#include "common/vtr/vtr_reply.h"
#include "platform/platform_serial.h"
#include "platform/platform_thread.h"
#include "client/strl.h"

#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <new>
#include <vector>

// Each b packs a status byte index in bits 8 to 11 and a mask in the low byte: 0x820 is byte 8,
// mask 0x20, and 0x101 is byte 1, mask 0x01.
const vtr_state_bit_t vtr_state_bits_info[VTR_STATE_BITS_COUNT] = {
    {0x180, "STANDBY"},  {0x120, "STOP"}, {0x110, "EJECT"}, {0x020, "UNTHREADED"},
    {0x108, "REWIND"},   {0x104, "FAST_FWD"}, {0x102, "RECORD"}, {0x101, "PLAY"},
    {0x220, "SHUTTLE"},  {0x210, "JOG"}, {0x208, "VAR"}, {0x202, "STILL"},
    {0x810, "EOT"},      {0x820, "NEAR_EOT"}, {0x840, "LOST_LOCK"},
};

// curr_status holds the latest results; prev_status holds the copy callbacks were last compared
// against.
typedef struct vtr_srv_status_desc {
    int f_online;
    int tc; /* BCD 0xHHMMSSFF */
    unsigned char status[VTR_STATUS_LEN];
    // Steps 0, 2, 4, 6, 8, then back to 0, two bytes per status request.
    int status_pos; /* first status byte of the next status request */
    int model_id;
    unsigned read_mask; /* bit i: status byte i read since the deck came online */
    int tc_known;       /* a time reply read since the deck came online */
} vtr_srv_status_t;

typedef struct vtr_srv_status_cb_desc {
    int state_id;
    int state_val;
    vtr_srv_cb func;
    void *cookie;
    struct vtr_srv_status_cb_desc *next;
} vtr_srv_status_cb_t;

typedef struct vtr_srv_async_cmd_queue_item_desc {
    unsigned char buffer[VTR_CMD_BUF_LEN];
    int len;
    struct vtr_srv_async_cmd_queue_item_desc *next;
} vtr_srv_async_cmd_queue_item_t;

/* An exchange waits for a reply through this many empty reads of ~1 ms. */
constexpr int VTR_SRV_EMPTY_READS_MAX = 12;

/* Late replies of earlier exchanges an exchange drops before it gives up:
 * a line that only ever brings foreign frames must not hold the port. */
constexpr int VTR_SRV_FOREIGN_REPLIES_MAX = 8;

struct vtr_srv_desc {
    std::atomic<int> f_exit;
    pthread_mutex_t lock; /* queue, callbacks, settings, status records */
    pthread_t loop_thread;
    int f_loop_running; /* loop_thread started and not yet joined */

    int serial_port_handle;          /* -1 when closed */
    pthread_mutex_t serial_port_lock; /* one whole exchange; opening and closing */

    vtr_srv_status_t curr_status;
    vtr_srv_status_t prev_status;
    vtr_srv_status_cb_t *status_cb; /* newest first */
    char serial_port_name[128];
    vtr_srv_async_cmd_queue_item_t *async_cmd_q_head;
    vtr_srv_async_cmd_queue_item_t *async_cmd_q_tail;
    int f_tc_only;
    // Atomic because exchanges read it without taking lock.
    std::atomic<int> reply_reads{VTR_SRV_EMPTY_READS_MAX};
    // Counts every reply the loop read, ACK and NACK included.
    unsigned answers; /* replies to the loop's exchanges so far; under lock */
    unsigned tc_reads; /* time replies among them; under lock */
    long answered_ms = -1; /* monotonic ms of the last of them; under lock */
};

namespace {


// Rejects negative b and bits whose byte index reaches VTR_STATUS_LEN, so status is never indexed
// past its end.
int vtr_bit_in_status(int b)
{
    return b >= 0 && VTR_BIT_BYTE(b) < VTR_STATUS_LEN;
}

int vtr_bit_value(const vtr_srv_status_t *s, int b)
{
    if (!vtr_bit_in_status(b))
        return 0;
    return (s->status[VTR_BIT_BYTE(b)] & VTR_BIT_MASK(b)) ? 1 : 0;
}

// A monotonic clock keeps wall clock changes out of VTR_SRV_QUIET_MS.
long vtr_now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void vtr_sleep_ms(int ms)
{
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&ts, NULL);
}

struct vtr_srv_call {
    vtr_srv_cb func;
    void *cookie;
    int state_id;
    int value;
};

/* Takes an exchange's result into curr_status and calls the callbacks of
 * what changed against the previous result, newest registration first,
 * with no lock held. A status reply to a request that asked for none is
 * the late answer of an earlier exchange: it shows the deck answers, but
 * its bytes belong to another position and are not stored. */
void vtr_srv_check_state_after_cmd(vtr_srv_t *srv, int r, const unsigned char *buf, int len,
                                   int f_status_asked)
{
    // Calls are gathered under lock and run after it is released, so a callback may block on
    // another thread or call vtr_srv_get without holding the record.
    std::vector<vtr_srv_call> calls;
    {
        platform_lock_guard guard(&srv->lock);
        vtr_srv_status_t *c = &srv->curr_status;
        if (r < 0) {
            // A failed exchange wipes the whole record. The deck goes offline, tc_known and
            // read_mask become 0 and status_pos becomes 0, so polling restarts at the device type
            // and then status byte 0, and VTR_SRV_BIT_KNOWN reads -1 again.
            memset(c, 0, sizeof(*c));
        } else {
            srv->answers++;
            srv->answered_ms = vtr_now_ms();
            switch (r) {
            case VTR_CMD_DEVICE_TYPE_DATA:
                vtr_cmd_parse(buf, len, &c->model_id);
                break;
            case VTR_CMD_LTC_TIME_DATA:
            case VTR_CMD_VITC_TIME_DATA:
            case VTR_CMD_CORRECTED_LTC_TIME_DATA:
                // Time counts as known only when the parse returns 0.
                if (!vtr_cmd_parse(buf, len, &c->tc)) {
                    c->tc_known = 1;
                    srv->tc_reads++;
                }
                break;
            case VTR_CMD_STATUS_DATA: {
                int count = 0;
                // The parse writes count bytes from status_pos. With status_pos 4 and count 2,
                // read_mask gains bits 4 and 5.
                if (!f_status_asked || vtr_cmd_parse(buf, len, c->status_pos, &count, c->status))
                    break;
                for (int i = c->status_pos; i < c->status_pos + count && i < VTR_STATUS_LEN; i++)
                    c->read_mask |= 1u << i;
                break;
            }
            default:
                break;
            }
            // Any reply, ACK or NACK included, marks the deck online.
            c->f_online = 1;
        }

        const vtr_srv_status_t *p = &srv->prev_status;
        for (vtr_srv_status_cb_t *cb = srv->status_cb; cb; cb = cb->next) {
            switch (cb->state_id) {
            case VTR_SRV_ONLINE:
                if (c->f_online != p->f_online)
                    calls.push_back({cb->func, cb->cookie, cb->state_id, c->f_online});
                break;
            case VTR_SRV_MODEL:
                if (c->model_id != p->model_id)
                    calls.push_back({cb->func, cb->cookie, cb->state_id, c->model_id});
                break;
            case VTR_SRV_TC:
                if (c->tc != p->tc)
                    calls.push_back({cb->func, cb->cookie, cb->state_id, c->tc});
                break;
            case VTR_SRV_BIT:
                // The callback is given the bit b, not its value.
                if (vtr_bit_value(c, cb->state_val) != vtr_bit_value(p, cb->state_val))
                    calls.push_back({cb->func, cb->cookie, cb->state_id, cb->state_val});
                break;
            }
        }
        // Copied after the comparison, so the next exchange is diffed against this result.
        srv->prev_status = *c;
    }
    for (const vtr_srv_call &call : calls)
        call.func(srv, call.state_id, call.value, call.cookie);
}

/* What the loop polls next, by what it polled last. */
enum vtr_poll { POLL_NONE, POLL_DEVICE_TYPE, POLL_STATUS, POLL_TIME };

// Starting from POLL_NONE, the order is device type, status at 0, time, status at 2, time, and so
// on through status at 8, then status at 0 again. A round is five status requests and five time
// readings.
vtr_poll vtr_srv_next_poll(vtr_srv_t *srv, vtr_poll last, unsigned char *buf, int *len)
{
    platform_lock_guard guard(&srv->lock);
    vtr_srv_status_t *c = &srv->curr_status;
    // An offline deck is only asked its device type until a reply brings it online.
    if (!c->f_online || last == POLL_NONE) {
        vtr_cmd_create(VTR_CMD_DEVICE_TYPE_REQUEST, buf, len);
        return POLL_DEVICE_TYPE;
    }
    // With f_tc_only, a time poll is followed by another time poll, so status_pos stops advancing.
    if (last == POLL_DEVICE_TYPE || (last == POLL_TIME && !srv->f_tc_only)) {
        vtr_cmd_create(VTR_CMD_STATUS_SENSE, buf, len, c->status_pos, 2);
        return POLL_STATUS;
    }
    // Advanced only after a status poll that left the deck online; a failed one has already reset
    // status_pos to 0 and the deck falls back to device type.
    if (last == POLL_STATUS)
        c->status_pos = c->status_pos >= 8 ? 0 : c->status_pos + 2;
    vtr_cmd_create(VTR_CMD_CURRENT_TIME_SENSE, buf, len, 3);
    return POLL_TIME;
}

/* An exchange that failed at once (a hung-up line) would spin the loop:
 * it takes as long as a reply wait instead. */
int vtr_srv_exchange_paced(vtr_srv_t *srv, unsigned char *buf, int *len)
{
    long start = vtr_now_ms();
    int r = vtr_srv_send_cmd_sync_raw(srv, buf, len);
    // The reply-wait constant serves as milliseconds here. A write failing after 1 ms sleeps a
    // further 12 ms.
    if (r < 0 && vtr_now_ms() - start < VTR_SRV_EMPTY_READS_MAX)
        vtr_sleep_ms(VTR_SRV_EMPTY_READS_MAX);
    return r;
}

// Each item is unlinked under lock and exchanged without it, so other threads can queue meanwhile.
// Items queued while draining are run in the same call.
void vtr_srv_run_queue(vtr_srv_t *srv)
{
    for (;;) {
        vtr_srv_async_cmd_queue_item_t *item;
        {
            platform_lock_guard guard(&srv->lock);
            item = srv->async_cmd_q_head;
            if (!item)
                return;
            srv->async_cmd_q_head = item->next;
            if (!srv->async_cmd_q_head)
                srv->async_cmd_q_tail = NULL;
        }
        int probe_len = item->len;
        // Probed on a copy of len before the exchange overwrites the frame with the reply, so
        // asked reflects the command that was sent.
        int asked = vtr_cmd_probe(item->buffer, &probe_len) == VTR_CMD_STATUS_SENSE;
        int r = vtr_srv_exchange_paced(srv, item->buffer, &item->len);
        // A queued command's failure marks the deck offline like a failed poll.
        vtr_srv_check_state_after_cmd(srv, r, item->buffer, item->len, asked);
        free(item);
    }
}

void *vtr_srv_loop(void *arg)
{
    vtr_srv_t *srv = static_cast<vtr_srv_t *>(arg);
    platform_thread_raise_priority();

    // Copied under lock; a port set after this takes effect only at the next start.
    char name[sizeof(srv->serial_port_name)];
    {
        platform_lock_guard guard(&srv->lock);
        strlcpy(name, srv->serial_port_name, sizeof(name));
    }
    /* Tried before f_exit is looked at: a service stopped before its
     * thread ran still reports an unusable port, once. */
    {
        platform_lock_guard guard(&srv->serial_port_lock);
        int fd = platform_serial_open(name);
        if (fd < 0) {
            fprintf(stderr, "vtr_srv_loop: failed to open serial port [%s], r=%d\n", name, fd);
            return NULL;
        }
        srv->serial_port_handle = fd;
    }

    vtr_poll last = POLL_NONE;
    // f_exit is checked once a round, so stop waits for the queue to drain and one poll to finish.
    while (!srv->f_exit.load()) {
        vtr_srv_run_queue(srv);

        unsigned char buf[VTR_CMD_BUF_LEN];
        int len = 0;
        last = vtr_srv_next_poll(srv, last, buf, &len);
        int r = vtr_srv_exchange_paced(srv, buf, &len);
        vtr_srv_check_state_after_cmd(srv, r, buf, len, last == POLL_STATUS);
    }

    // Closed under serial_port_lock so no synchronous exchange holds the descriptor meanwhile.
    // After that the -1 handle makes exchanges return -4.
    platform_lock_guard guard(&srv->serial_port_lock);
    platform_serial_close(srv->serial_port_handle);
    srv->serial_port_handle = -1;
    return NULL;
}

// Runs without lock because it is only reached after the loop has stopped.
void vtr_srv_free_lists(vtr_srv_t *srv)
{
    while (srv->async_cmd_q_head) {
        vtr_srv_async_cmd_queue_item_t *next = srv->async_cmd_q_head->next;
        free(srv->async_cmd_q_head);
        srv->async_cmd_q_head = next;
    }
    srv->async_cmd_q_tail = NULL;
    while (srv->status_cb) {
        vtr_srv_status_cb_t *next = srv->status_cb->next;
        free(srv->status_cb);
        srv->status_cb = next;
    }
}

} // namespace

vtr_srv_t *vtr_srv_create(void)
{
    // The () value-initializes every field: counters and status records start at 0, answered_ms at
    // -1 and reply_reads at 12.
    vtr_srv_t *srv = new (std::nothrow) vtr_srv_desc();
    if (!srv)
        return NULL;
    srv->serial_port_handle = -1;
    // Recursive mutexes, so code holding one lock can take it again on the same thread.
    if (platform_mutex_init_recursive(&srv->lock)) {
        delete srv;
        return NULL;
    }
    if (platform_mutex_init_recursive(&srv->serial_port_lock)) {
        pthread_mutex_destroy(&srv->lock);
        delete srv;
        return NULL;
    }
    return srv;
}

int vtr_srv_destroy(vtr_srv_t *srv)
{
    if (!srv)
        return -2;
    // -4 (no loop running) still frees; only -EDEADLK leaves everything in place.
    int r = vtr_srv_stop(srv);
    if (r == -EDEADLK)
        return r;
    vtr_srv_free_lists(srv);
    pthread_mutex_destroy(&srv->serial_port_lock);
    pthread_mutex_destroy(&srv->lock);
    delete srv;
    return 0;
}

int vtr_srv_set(vtr_srv_t *srv, int param, ...)
{
    if (!srv)
        return -2;
    va_list ap;
    va_start(ap, param);
    int r = 0;
    platform_lock_guard guard(&srv->lock);
    if (param == VTR_SRV_PORT) {
        const char *name = va_arg(ap, const char *);
        /* Cut short, it would name another device. */
        if (!name || strlen(name) >= sizeof(srv->serial_port_name))
            r = -EINVAL;
        else
            strlcpy(srv->serial_port_name, name, sizeof(srv->serial_port_name));
    } else if (param == VTR_SRV_TC_ONLY) {
        srv->f_tc_only = va_arg(ap, int);
    } else if (param == VTR_SRV_REPLY_READS) {
        int reads = va_arg(ap, int);
        // The value is stored in the atomic, taking effect at the next exchange's snapshot.
        if (reads < 1)
            r = -EINVAL;
        else
            srv->reply_reads = reads;
    } else {
        r = -3;
    }
    va_end(ap);
    return r;
}

int vtr_srv_get(vtr_srv_t *srv, int param, ...)
{
    if (!srv)
        return -2;
    va_list ap;
    va_start(ap, param);
    int r = 0;
    platform_lock_guard guard(&srv->lock);
    const vtr_srv_status_t *c = &srv->curr_status;
    switch (param) {
    case VTR_SRV_PORT:
        // The caller's buffer must hold sizeof(serial_port_name) bytes, that is 128.
        strlcpy(va_arg(ap, char *), srv->serial_port_name, sizeof(srv->serial_port_name));
        break;
    case VTR_SRV_ONLINE:
        *va_arg(ap, int *) = c->f_online;
        break;
    case VTR_SRV_MODEL:
        *va_arg(ap, int *) = c->model_id;
        break;
    case VTR_SRV_TC:
        *va_arg(ap, int *) = c->tc;
        break;
    case VTR_SRV_BIT: {
        int b = va_arg(ap, int);
        *va_arg(ap, int *) = vtr_bit_value(c, b);
        break;
    }
    case VTR_SRV_TC_KNOWN:
        *va_arg(ap, int *) = c->tc_known;
        break;
    case VTR_SRV_ANSWERS:
        *va_arg(ap, unsigned *) = srv->answers;
        break;
    case VTR_SRV_QUIET_MS: {
        // -1 before any reply. The difference is clamped to INT_MAX before it is narrowed to int.
        long quiet = srv->answered_ms < 0 ? -1 : vtr_now_ms() - srv->answered_ms;
        *va_arg(ap, int *) = quiet > INT_MAX ? INT_MAX : (int)quiet;
        break;
    }
    // tc and reads come from one lock hold. A reader seeing the same reads twice knows the time is
    // from one reply.
    case VTR_SRV_TC_GIVEN: {
        int *tc = va_arg(ap, int *);
        unsigned *reads = va_arg(ap, unsigned *);
        if (reads)
            *reads = srv->tc_reads;
        *tc = c->tc_known ? c->tc : 0;
        if (!c->tc_known)
            r = -EAGAIN;
        break;
    }
    case VTR_SRV_BIT_KNOWN: {
        int b = va_arg(ap, int);
        int *value = va_arg(ap, int *);
        // -1 only for an in-range bit whose byte is unread; out-of-range bits fall through to
        // vtr_bit_value and read 0.
        if (vtr_bit_in_status(b) && !(c->read_mask & (1u << VTR_BIT_BYTE(b))))
            *value = -1;
        else
            *value = vtr_bit_value(c, b);
        break;
    }
    default:
        r = -3;
    }
    va_end(ap);
    return r;
}

int vtr_srv_reg_state_cb(vtr_srv_t *srv, int state_id, int state_val, vtr_srv_cb func,
                         void *cookie)
{
    if (!srv)
        return -2;
    // Accepts states VTR_SRV_ONLINE through VTR_SRV_BIT, that is 2 to 5.
    if (!func || state_id < VTR_SRV_ONLINE || state_id > VTR_SRV_BIT)
        return -EINVAL;
    if (state_id == VTR_SRV_BIT && !vtr_bit_in_status(state_val))
        return -EINVAL;
    vtr_srv_status_cb_t *cb = static_cast<vtr_srv_status_cb_t *>(calloc(1, sizeof(*cb)));
    if (!cb)
        return -ENOMEM;
    cb->state_id = state_id;
    cb->state_val = state_val;
    cb->func = func;
    cb->cookie = cookie;
    platform_lock_guard guard(&srv->lock);
    // Pushed at the head, so the newest registration is called first.
    cb->next = srv->status_cb;
    srv->status_cb = cb;
    return 0;
}

int vtr_srv_start(vtr_srv_t *srv)
{
    if (!srv)
        return -2;
    platform_lock_guard guard(&srv->lock);
    if (srv->f_loop_running)
        return -4;
    // Reset so that the previous stop's flag cannot end the new loop at once.
    srv->f_exit = 0;
    int r = pthread_create(&srv->loop_thread, NULL, vtr_srv_loop, srv);
    // pthread_create returns a positive error number, which is returned negated.
    if (r)
        return -r;
    srv->f_loop_running = 1;
    return 0;
}

int vtr_srv_stop(vtr_srv_t *srv)
{
    if (!srv)
        return -2;
    pthread_t th;
    {
        platform_lock_guard guard(&srv->lock);
        if (!srv->f_loop_running)
            return -4;
        // Joining here could wait forever on a callback that waits for the GTK thread.
        if (ui_gtk_thread_is_current()) {
            fprintf(stderr, "vtr_srv_stop: refused on the GTK thread, a callback may wait for it\n");
            return -EDEADLK;
        }
        srv->f_exit = 1;
        th = srv->loop_thread;
    }
    // Joined without lock, since the loop takes lock each round and would otherwise never reach
    // its exit check.
    pthread_join(th, NULL);
    platform_lock_guard guard(&srv->lock);
    srv->f_loop_running = 0;
    return 0;
}

int vtr_srv_send_cmd_sync_raw(vtr_srv_t *srv, unsigned char *buffer, int *len)
{
    if (!srv)
        return -2;
    int got = 0;
    // Taken once, so a concurrent VTR_SRV_REPLY_READS change cannot alter this wait partway.
    const int reply_reads = srv->reply_reads.load();
    /* What was sent decides which reply answers it. */
    int sent_len = *len;
    const int sent = vtr_cmd_probe(buffer, &sent_len);
    {
        platform_lock_guard guard(&srv->serial_port_lock);
        int fd = srv->serial_port_handle;
        if (fd < 0)
            return -4;
        // Purged before writing, so bytes pending from before do not reach the reply buffer.
        platform_serial_purge(fd);
        if (platform_serial_write(fd, buffer, (size_t)*len) < 0)
            return -EIO;

        /* Read until the bytes are a frame that answers the command, or
         * plainly are not one. A frame that cannot answer it is a late reply
         * to an earlier exchange: it is dropped and the wait goes on. */
        int empty = 0, foreign = 0;
        bool done = false;
        while (!done && got < VTR_CMD_BUF_LEN) {
            int n = platform_serial_read(fd, buffer + got, (size_t)(VTR_CMD_BUF_LEN - got));
            if (n < 0)
                break;
            if (n == 0) {
                // Empty reads are counted over the whole wait, not consecutively. With the default
                // 12, twelve empty reads in total end it.
                if (++empty >= reply_reads)
                    break;
                continue;
            }
            got += n;
            while (got > 0) {
                int probe_len = got;
                int id = vtr_cmd_probe(buffer, &probe_len);
                // -2 means the bytes so far may still become a frame, so reading continues. Any
                // other negative ends the wait, since the bytes are no frame.
                if (id == -2)
                    break;
                if (id < 0 || vtr_reply_fits(sent, id)) {
                    done = true;
                    break;
                }
                // The foreign frame's probe_len bytes are dropped, and the bytes after it move to
                // the front for the next probe.
                memmove(buffer, buffer + probe_len, (size_t)(got - probe_len));
                got -= probe_len;
                if (++foreign >= VTR_SRV_FOREIGN_REPLIES_MAX) {
                    // Clearing got makes the exchange return -EIO, as if nothing had come back.
                    got = 0;
                    done = true;
                    break;
                }
            }
        }
    }
    if (!got)
        return -EIO;
    // Probing again sets got to the frame's own length, so *len excludes trailing bytes. A partial
    // frame left when the reads ran out returns -3.
    int r = vtr_cmd_probe(buffer, &got);
    if (r < 0)
        return -3;
    *len = got;
    return r;
}

int vtr_srv_send_cmd_sync(vtr_srv_t *srv, unsigned char *buffer, int cmd, ...)
{
    if (!srv)
        return -2;
    unsigned char own[VTR_CMD_BUF_LEN];
    // With no buffer given, the reply lands in own and only its id is returned.
    unsigned char *buf = buffer ? buffer : own;
    int len = 0;
    va_list ap;
    va_start(ap, cmd);
    int r = vtr_cmd_create_va(cmd, buf, &len, ap);
    va_end(ap);
    if (r)
        return -3;
    return vtr_srv_send_cmd_sync_raw(srv, buf, &len);
}

int vtr_srv_send_cmd_async_va(vtr_srv_t *srv, int cmd, va_list ap)
{
    if (!srv)
        return -2;
    // calloc leaves next NULL for the tail append.
    vtr_srv_async_cmd_queue_item_t *item =
        static_cast<vtr_srv_async_cmd_queue_item_t *>(calloc(1, sizeof(*item)));
    if (!item)
        return -ENOMEM;
    // The frame is built before the lock is taken; a build failure queues nothing.
    if (vtr_cmd_create_va(cmd, item->buffer, &item->len, ap)) {
        free(item);
        return -3;
    }
    platform_lock_guard guard(&srv->lock);
    // Appended at the tail so the loop sends queued commands in the order they were queued.
    if (srv->async_cmd_q_tail)
        srv->async_cmd_q_tail->next = item;
    else
        srv->async_cmd_q_head = item;
    srv->async_cmd_q_tail = item;
    return 0;
}

int vtr_srv_send_cmd_async(vtr_srv_t *srv, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    int r = vtr_srv_send_cmd_async_va(srv, cmd, ap);
    va_end(ap);
    return r;
}
