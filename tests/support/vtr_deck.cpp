/*
 * Emulates a deck on the master side of a pseudo-terminal. A background thread polls the master
 * and a wake pipe, cuts incoming bytes into frames by their count nibble, and passes each to
 * handle, which logs it, updates status bytes and timecode, and builds the reply. lock_ guards all
 * deck state; the thread holds it only while judging and handling a frame, and writes, delays and
 * splits replies outside it, so test-thread setters and queries run between frames. Timecode is a
 * frame count that advance brings up to date from the monotonic clock before anything reads or
 * changes it.
 */
#include "tests/support/vtr_deck.h"

#include "tests/support/test_time.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

/* What the deck does with a frame. */
enum deck_op {
    OP_DEVICE_TYPE,
    OP_STATUS_SENSE,
    OP_TIME_SENSE,
    OP_STOP,
    OP_PLAY,
    OP_RECORD,
    OP_STANDBY_ON,
    OP_STANDBY_OFF,
    OP_EJECT,
    OP_FAST_FWD,
    OP_REWIND,
    OP_JOG,
    OP_VAR,
    OP_SHUTTLE,
    OP_CUE_UP,
    OP_AUTO_EDIT,
    OP_TC_PRESET,
    OP_IN_PRESET,
    OP_EDIT_PRESET,
    OP_PREROLL_PRESET,
    OP_PREROLL,
    OP_ACK,
};

/* The frames the deck knows, by their first two bytes (count included). */
struct deck_cmd {
    unsigned char cmd1;
    unsigned char cmd2;
    const char *name;
    deck_op op;
    bool remote_only; /* refused in LOCAL */
};

// Searched in order by deck_find; these names are what the log, refuse, ignore, go_silent and the
// late and stale knobs match against, so tests must use the exact strings.
const deck_cmd deck_cmds[] = {
    {0x00, 0x11, "DEVICE_TYPE_REQUEST", OP_DEVICE_TYPE, false},
    {0x61, 0x20, "STATUS_SENSE", OP_STATUS_SENSE, false},
    {0x61, 0x0C, "CURRENT_TIME_SENSE", OP_TIME_SENSE, false},
    {0x00, 0x0C, "LOCAL_DISABLE", OP_ACK, false},
    {0x00, 0x1D, "LOCAL_ENABLE", OP_ACK, false},
    {0x20, 0x00, "STOP", OP_STOP, true},
    {0x20, 0x01, "PLAY", OP_PLAY, true},
    {0x20, 0x02, "RECORD", OP_RECORD, true},
    {0x20, 0x04, "STANDBY_OFF", OP_STANDBY_OFF, true},
    {0x20, 0x05, "STANDBY_ON", OP_STANDBY_ON, true},
    {0x20, 0x0F, "EJECT", OP_EJECT, true},
    {0x20, 0x10, "FAST_FWD", OP_FAST_FWD, true},
    {0x20, 0x20, "REWIND", OP_REWIND, true},
    {0x21, 0x11, "JOG_FWD", OP_JOG, true},
    {0x21, 0x21, "JOG_REV", OP_JOG, true},
    {0x21, 0x12, "VAR_FWD", OP_VAR, true},
    {0x21, 0x22, "VAR_REV", OP_VAR, true},
    {0x21, 0x13, "SHUTTLE_FWD", OP_SHUTTLE, true},
    {0x21, 0x23, "SHUTTLE_REV", OP_SHUTTLE, true},
    {0x24, 0x31, "CUE_UP_WITH_DATA", OP_CUE_UP, true},
    {0x20, 0x42, "AUTO_EDIT", OP_AUTO_EDIT, true},
    {0x44, 0x04, "TIME_CODE_PRESET", OP_TC_PRESET, true},
    {0x44, 0x14, "IN_DATA_PRESET", OP_IN_PRESET, true},
    {0x41, 0x30, "EDIT_PRESET", OP_EDIT_PRESET, true},
    {0x44, 0x31, "PREROLL_TIME_PRESET", OP_PREROLL_PRESET, true},
    {0x20, 0x30, "PREROLL", OP_PREROLL, true},
};

// Compares the first two bytes as received, count nibble included, so a known command sent with a
// different data count is reported unknown; f must hold at least two bytes.
const deck_cmd *deck_find(const unsigned char *f)
{
    for (const deck_cmd &c : deck_cmds)
        if (c.cmd1 == f[0] && c.cmd2 == f[1])
            return &c;
    return nullptr;
}

// The polls that commands() leaves out of its list.
bool deck_is_sense(deck_op op)
{
    return op == OP_DEVICE_TYPE || op == OP_STATUS_SENSE || op == OP_TIME_SENSE;
}

/* The deck's own 25 frames a second. */
constexpr int FPS = 25;

// Two BCD digits per byte, hours on top: 0x00010005 (00:01:00:05) gives 60 * 25 + 5 = 1505 frames.
long bcd_to_frames(int bcd)
{
    bcd &= 0x3F7F7F3F; /* flag bits are not digits */
    auto two = [bcd](int shift) { return ((bcd >> (shift + 4)) & 0xF) * 10 + ((bcd >> shift) & 0xF); };
    return ((long)two(24) * 3600 + two(16) * 60 + two(8)) * FPS + two(0);
}

/* A time of day: before 00:00:00:00 is the day's end, past its last frame
 * 00:00:00:00 again. */
int frames_to_bcd(long f)
{
    const long day = 24L * 3600 * FPS;
    // Wraps into one day in either direction: -1 becomes 2159999, which reads 0x23595924
    // (23:59:59:24).
    f = (f % day + day) % day;
    int parts[4] = {(int)(f / (3600L * FPS) % 24), (int)(f / (60L * FPS) % 60), (int)(f / FPS % 60),
                    (int)(f % FPS)};
    int bcd = 0;
    for (int p : parts)
        bcd = bcd << 8 | (p / 10) << 4 | p % 10;
    return bcd;
}

// Takes as many data bytes as the count nibble says, at most four, the first as the lowest byte;
// with fewer bytes the high bytes stay zero, so a four-byte time preset reads back as 0xHHMMSSFF.
int data_int(const unsigned char *f)
{
    int n = f[0] & 0xF;
    unsigned v = 0;
    for (int i = 0; i < n && i < 4; i++)
        v |= (unsigned)f[2 + i] << (8 * i);
    return (int)v;
}

void put_frame(std::vector<unsigned char> &out, unsigned char cmd1, unsigned char cmd2,
               const unsigned char *data, int n)
{
    // The data count goes into the low nibble of the first byte, which every caller's cmd1 leaves
    // clear.
    out.push_back((unsigned char)(cmd1 | n));
    out.push_back(cmd2);
    for (int i = 0; i < n; i++)
        out.push_back(data[i]);
    // The checksum is the low byte of the sum of every byte in out, so out must be empty on entry;
    // each caller passes reply or stale_now_ while it is still empty.
    unsigned sum = 0;
    for (unsigned char b : out)
        sum += b;
    out.push_back((unsigned char)sum);
}

void ack(std::vector<unsigned char> &out)
{
    put_frame(out, 0x10, 0x01, nullptr, 0);
}

void nack(std::vector<unsigned char> &out, unsigned char why)
{
    put_frame(out, 0x10, 0x12, &why, 1);
}

constexpr unsigned char NACK_UNKNOWN = 0x01;
constexpr unsigned char NACK_CHECKSUM = 0x04;
constexpr unsigned char NACK_REFUSED = 0x20; /* not executable now */

void sleep_ms(int ms)
{
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// Holds the mutex for its scope, so returns and continues inside a locked block still unlock it.
struct deck_lock {
    pthread_mutex_t *m;
    explicit deck_lock(pthread_mutex_t *mutex) : m(mutex) { pthread_mutex_lock(m); }
    ~deck_lock() { pthread_mutex_unlock(m); }
};

} // namespace

vtr_deck::vtr_deck()
{
    // Made before anything can fail, since the destructor always destroys it.
    pthread_mutex_init(&lock_, nullptr);
    epoch_ms_ = now_ms();
    status_[1] = 0x20; /* stopped, tape in */

    // On any failure from here the deck has no path and no thread and answers nothing; path()
    // being empty tells a test so.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return;
    char name[128];
    if (grantpt(master_) || unlockpt(master_) || ptsname_r(master_, name, sizeof(name)) ||
        pipe2(wake_, O_CLOEXEC)) {
        close(master_);
        master_ = -1;
        return;
    }
    // Non-blocking, so a read finding nothing returns at once instead of stalling the thread that
    // must also watch the wake pipe.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    path_ = name;
    // If the thread cannot start, the pty stays open but unread, and hang_up and the destructor
    // leave the pipe alone.
    th_started_ = pthread_create(&th_, nullptr, thread_proc, this) == 0;
}

vtr_deck::~vtr_deck()
{
    // 'q' wakes the poll and ends run; joining before closing keeps the thread from touching
    // closed descriptors.
    if (th_started_) {
        char q = 'q';
        (void)!write(wake_[1], &q, 1);
        pthread_join(th_, nullptr);
    }
    if (master_ >= 0)
        close(master_);
    for (int fd : wake_)
        if (fd >= 0)
            close(fd);
    pthread_mutex_destroy(&lock_);
}

// Monotonic, so timecode, delays and silences ignore wall-clock changes.
long vtr_deck::now_ms() const
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void *vtr_deck::thread_proc(void *arg)
{
    /* A deck answers within the service's reply wait of about 12 ms even on
     * a busy machine: real-time where allowed (it only ever sleeps in poll
     * between frames), else a raised priority. */
    struct sched_param sp = {};
    sp.sched_priority = 10;
    // Setting SCHED_FIFO can be refused; then this thread alone, by its own id, gets nice -10, and
    // a failure there is ignored too.
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp))
        setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), -10);
    static_cast<vtr_deck *>(arg)->run();
    return nullptr;
}

void vtr_deck::run()
{
    std::vector<unsigned char> in;
    for (;;) {
        // After a hang-up only the pipe is polled; the 100 ms timeout merely re-arms the loop.
        struct pollfd pfd[2] = {{wake_[0], POLLIN, 0}, {master_, POLLIN, 0}};
        int nfds = master_ >= 0 ? 2 : 1;
        if (poll(pfd, nfds, 100) < 0 && errno != EINTR)
            return;
        // A wake byte is handled before any frame, so a quit or hang-up is not held up by arriving
        // bytes; 'h' closes the master here, on the thread that polls it, so no descriptor closes
        // under a running poll or read.
        if (pfd[0].revents & POLLIN) {
            char c = 0;
            (void)!read(wake_[0], &c, 1);
            if (c == 'q')
                return;
            if (c == 'h' && master_ >= 0) {
                close(master_);
                master_ = -1;
            }
            continue;
        }
        if (nfds < 2 || !pfd[1].revents)
            continue;
        unsigned char chunk[64];
        ssize_t n = read(master_, chunk, sizeof(chunk));
        // With no slave opener the read fails at once, so the 2 ms sleep keeps the loop from
        // spinning until the code under test opens the line.
        if (n <= 0) {
            /* No one has the line open: wait for the next opener. */
            sleep_ms(2);
            continue;
        }
        in.insert(in.end(), chunk, chunk + n);

        while (in.size() >= 2) {
            // Count nibble plus two command bytes and the checksum: a first byte with low nibble 2
            // makes a 5-byte frame; a partial frame stays buffered for the next read.
            size_t flen = (size_t)(in[0] & 0xF) + 3;
            if (in.size() < flen)
                break;
            std::vector<unsigned char> f(in.begin(), in.begin() + (long)flen);
            in.erase(in.begin(), in.begin() + (long)flen);
            {
                deck_lock guard(&lock_);
                // A lost frame is dropped before handle, so it is neither logged, acted on nor
                // answered.
                if (line_lost(f.data(), now_ms()))
                    continue;
            }

            std::vector<unsigned char> reply;
            fault how;
            int delay, split, late, stale_gap;
            std::vector<unsigned char> stale;
            {
                deck_lock guard(&lock_);
                // Per-frame outputs of handle, cleared first so a knob fired by an earlier frame
                // is not replayed.
                late_now_ms_ = 0;
                stale_now_.clear();
                handle(f.data(), (int)flen, reply);
                // Knobs are copied under the lock so the sleeps and writes below run without it.
                how = fault_;
                delay = delay_ms_;
                split = split_ms_;
                late = late_now_ms_;
                stale.swap(stale_now_);
                stale_gap = stale_gap_ms_;
            }
            // An empty reply comes from an ignored frame.
            if (how == FAULT_SILENT || reply.empty())
                continue;
            if (!stale.empty()) {
                {
                    deck_lock guard(&lock_);
                    stale_replies_++;
                }
                // With a gap, the stale time reply is its own write before the real reply; without
                // one both leave in one write, stale bytes first.
                if (stale_gap) {
                    (void)!write(master_, stale.data(), stale.size());
                    sleep_ms(stale_gap);
                } else {
                    reply.insert(reply.begin(), stale.begin(), stale.end());
                }
            }
            // A late reply is written however late, bypassing the checksum, garbage, delay and
            // split faults and the overtaken check; writing it clears the late_held_ flag that
            // handle set.
            if (late) {
                sleep_ms(late);
                (void)!write(master_, reply.data(), reply.size());
                deck_lock guard(&lock_);
                late_replies_++;
                late_held_ = false;
                continue;
            }
            // Flipping bits of the last byte, the checksum, leaves the frame with a wrong sum.
            if (how == FAULT_BAD_CHECKSUM)
                reply.back() ^= 0x55;
            if (how == FAULT_GARBAGE)
                reply = {0xF3, 0xA5, 0x5A, 0x0D};
            if (delay) {
                sleep_ms(delay);
                /* A newer command came meanwhile: the line's next exchange
                 * has begun, and this late reply would land in it. */
                struct pollfd next = {master_, POLLIN, 0};
                // Any byte already buffered or waiting on the line counts as a newer command and
                // drops this reply.
                if (in.size() > 0 || (poll(&next, 1, 0) > 0 && (next.revents & POLLIN)))
                    continue;
            }
            // The first byte goes alone and the rest split ms later, so the reader must join a
            // reply from two reads.
            if (split && reply.size() > 1) {
                (void)!write(master_, reply.data(), 1);
                sleep_ms(split);
                (void)!write(master_, reply.data() + 1, reply.size() - 1);
            } else {
                (void)!write(master_, reply.data(), reply.size());
            }
        }
    }
}

/* Whether frame f is lost on a dead line, which it may begin. */
bool vtr_deck::line_lost(const unsigned char *f, long now)
{
    // Each frame bearing the armed name counts silent_n_ down; at zero the silence starts from
    // that frame, which is therefore lost too.
    if (!silent_from_.empty()) {
        const deck_cmd *c = deck_find(f);
        if (c && silent_from_ == c->name && --silent_n_ <= 0) {
            silent_from_.clear();
            silent_until_ = now + silent_ms_;
        }
    }
    // silent_until_ stays set after a silence ends so silence_begun and silence_over can report
    // it; a later go_silent replaces it.
    return silent_until_ >= 0 && now < silent_until_;
}

/* Moves the clock, the rewind and the auto edit up to now. */
void vtr_deck::advance(long now)
{
    if (speed_ && !tc_frozen_) {
        // Whole frames of 40 ms are counted and tc_at_ms_ moves only by the time they cover, so
        // the remainder carries over: 100 ms gives 2 frames and leaves 20 ms.
        long frames = (now - tc_at_ms_) * FPS / 1000;
        tc_frames_ += frames;
        tc_at_ms_ += frames * 1000 / FPS;
    } else {
        // Stopped or frozen, the reference just follows now, so no stopped time is counted later.
        tc_at_ms_ = now;
    }
    // A rewind finishes on the first advance after rewind_until_, which every frame and most
    // queries call, parking stopped at 00:00:00:00.
    if (rewind_until_ >= 0 && now >= rewind_until_) {
        rewind_until_ = -1;
        tc_frames_ = 0;
        transport(BIT_STOP, 0);
    }
    // Reaching IN at play speed during an auto edit adds the record bit beside play.
    if (auto_edit_ && speed_ && tc_frames_ >= bcd_to_frames(in_point_)) {
        auto_edit_ = false;
        status_[1] |= BIT_RECORD & 0xFF;
    }
}

/* Transport bits are exclusive: one motion at a time. */
void vtr_deck::transport(int set_bit1, int set_bit2)
{
    // Byte 1 keeps only its standby bit; byte 2 loses just its motion bits.
    status_[1] &= 0x80; /* standby stays */
    status_[2] &= ~(BIT_SHUTTLE | BIT_JOG | BIT_VAR | BIT_STILL) & 0xFF;
    if (set_bit1)
        status_[1] |= set_bit1 & 0xFF;
    if (set_bit2)
        status_[2] |= set_bit2 & 0xFF;
    // Timecode runs only at play speed: RECORD sets PLAY too, while fast forward, rewind, jog, var
    // and shuttle leave it still.
    speed_ = (status_[1] & ((BIT_PLAY | BIT_RECORD) & 0xFF)) ? 1 : 0;
    // Resetting the reference drops time not yet counted, so callers run advance first where
    // elapsed frames must be kept.
    tc_at_ms_ = now_ms();
    if (!(status_[1] & (BIT_REWIND & 0xFF)))
        rewind_until_ = -1;
    if (!speed_)
        auto_edit_ = false;
}

void vtr_deck::handle(const unsigned char *f, int len, std::vector<unsigned char> &reply)
{
    long now = now_ms();
    // Advancing before anything else makes the logged timecode and the command's effects start
    // from the present position.
    advance(now);
    const deck_cmd *c = deck_find(f);
    // Every frame reaching here is logged, bad checksums and unknown frames included, before any
    // reply is chosen.
    log_.push_back({now - epoch_ms_, frames_to_bcd(tc_frames_), c ? c->name : "UNKNOWN",
                    std::vector<unsigned char>(f, f + len)});

    // Counts down frames named by set_late_status_after; once the name is cleared the next status
    // sense takes the late reply.
    if (c && !late_after_name_.empty() && late_after_name_ == c->name && --late_after_n_ <= 0)
        late_after_name_.clear(); /* armed: the next status request is late */

    // Built from the current timecode before the checksum and refusal checks, so it goes out even
    // when this frame is then NACKed.
    if (c && !stale_before_.empty() && stale_before_ == c->name) {
        stale_before_.clear();
        int bcd = frames_to_bcd(tc_frames_) | tc_flags_;
        unsigned char d[4] = {(unsigned char)bcd, (unsigned char)(bcd >> 8), (unsigned char)(bcd >> 16),
                              (unsigned char)(bcd >> 24)};
        put_frame(stale_now_, 0x70, 0x04, d, 4);
    }

    unsigned sum = 0;
    for (int i = 0; i < len - 1; i++)
        sum += f[i];
    // The last byte must equal the low byte of the sum of all bytes before it; a mismatch is
    // answered before the command is checked as known.
    if ((unsigned char)sum != f[len - 1])
        return nack(reply, NACK_CHECKSUM);
    if (!c)
        return nack(reply, NACK_UNKNOWN);
    // Ignored frames are checked before LOCAL and refusals, so they stay unanswered even in LOCAL.
    for (const std::string &name : ignored_)
        if (name == c->name)
            return; /* no reply: the run loop writes nothing */
    // In LOCAL only entries with remote_only false pass: the three senses and the two LOCAL
    // frames.
    if (c->remote_only && (status_[0] & BIT_LOCAL))
        return nack(reply, NACK_REFUSED);
    for (const std::string &name : refused_)
        if (name == c->name)
            return nack(reply, NACK_REFUSED);

    bool tape_in = !(status_[0] & BIT_TAPE_OUT);
    bool inhibited = status_[8] & (BIT_RECORD_INHIBIT & 0xFF);
    switch (c->op) {
    case OP_DEVICE_TYPE: {
        unsigned char d[2] = {(unsigned char)(model_ & 0xFF), (unsigned char)(model_ >> 8 & 0xFF)};
        return put_frame(reply, 0x10, 0x11, d, 2);
    }
    case OP_STATUS_SENSE: {
        // The data byte's high nibble is the first status byte, its low nibble the count: 0x4A
        // asks for bytes 4 to 13. status_extra_ adds to the count, capped at 15, and bytes past
        // the 16th read as zero.
        int first = f[2] >> 4, n = (f[2] & 0xF) + status_extra_;
        // Recording sets PLAY too, so the playing form also fires while recording.
        const int moving = (late_status_playing_ ? BIT_PLAY : BIT_RECORD) & 0xFF;
        // At most one late knob fires per status sense, in this order, each disarmed as it fires;
        // late_held_ stays false under FAULT_SILENT, where no reply will be written to clear it.
        if (late_status_ms_ && (status_[1] & moving) &&
            (late_status_first_ < 0 || late_status_first_ == first)) {
            late_now_ms_ = late_status_ms_;
            late_status_ms_ = 0;
            late_held_ = fault_ != FAULT_SILENT;
        } else if (late_after_cmd_ms_ && late_after_name_.empty()) {
            late_now_ms_ = late_after_cmd_ms_;
            late_after_cmd_ms_ = 0;
            late_held_ = fault_ != FAULT_SILENT;
        } else if (late_stop_seen_) {
            late_now_ms_ = late_after_stop_ms_;
            late_after_stop_ms_ = 0;
            late_stop_seen_ = false;
            late_held_ = fault_ != FAULT_SILENT;
        }
        // Staged bits land when a round starts at byte 0, before this reply is built, so that
        // reply already shows the whole change.
        if (first == 0 && staged_) {
            for (int i = 0; i < 16; i++)
                status_[i] = (status_[i] & ~staged_clear_[i]) | staged_set_[i];
            staged_ = false;
        }
        if (n > 15)
            n = 15;
        unsigned char d[15] = {};
        for (int i = 0; i < n; i++)
            d[i] = first + i < 16 ? status_[first + i] : 0;
        return put_frame(reply, 0x70, 0x20, d, n);
    }
    case OP_TIME_SENSE: {
        int bcd = frames_to_bcd(tc_frames_) | tc_flags_;
        unsigned char d[4] = {(unsigned char)bcd, (unsigned char)(bcd >> 8), (unsigned char)(bcd >> 16),
                              (unsigned char)(bcd >> 24)};
        return put_frame(reply, 0x70, 0x04, d, 4);
    }
    // Only the record-inhibit refusal happens here; the action follows in the second switch.
    case OP_RECORD:
    case OP_AUTO_EDIT:
        if (inhibited)
            return nack(reply, NACK_REFUSED);
        break;
    default:
        break;
    }

    /* Presets work without tape; motion needs one. */
    switch (c->op) {
    case OP_TC_PRESET:
        tc_frames_ = bcd_to_frames(data_int(f));
        break;
    case OP_IN_PRESET:
        in_point_ = data_int(f);
        break;
    case OP_PREROLL_PRESET:
        preroll_frames_ = (int)bcd_to_frames(data_int(f));
        break;
    case OP_EDIT_PRESET:
        edit_preset_ = f[2];
        if (edit_capable_ && (f[2] & 0x20))
            status_[5] |= BIT_EDIT_READY & 0xFF;
        else
            status_[5] &= ~BIT_EDIT_READY & 0xFF;
        break;
    case OP_STANDBY_ON:
        status_[1] |= BIT_STANDBY & 0xFF;
        break;
    case OP_STANDBY_OFF:
        status_[1] &= ~BIT_STANDBY & 0xFF;
        break;
    default:
        // Without tape, motion commands are acknowledged but change nothing.
        if (!tape_in || c->op == OP_ACK)
            break;
        switch (c->op) {
        case OP_STOP:
            // Armed only when stopping from play or record; a STOP while still does not arm it.
            if (late_after_stop_ms_ && speed_)
                late_stop_seen_ = true;
            transport(BIT_STOP, 0);
            break;
        case OP_PLAY:
            transport(BIT_PLAY, 0);
            break;
        case OP_RECORD:
            transport(BIT_RECORD | BIT_PLAY, 0);
            break;
        case OP_EJECT:
            transport(BIT_STOP, 0);
            status_[0] |= BIT_TAPE_OUT;
            break;
        case OP_FAST_FWD:
            transport(BIT_FAST_FWD, 0);
            break;
        case OP_REWIND:
            transport(BIT_REWIND, 0);
            // Ends stopped at zero once rewind_ms_ has passed, as advance checks.
            rewind_until_ = now + rewind_ms_;
            break;
        case OP_JOG:
            transport(0, BIT_JOG);
            break;
        case OP_VAR:
            transport(0, BIT_VAR);
            break;
        case OP_SHUTTLE:
            transport(0, BIT_SHUTTLE);
            break;
        case OP_CUE_UP:
            transport(BIT_STOP, BIT_STILL);
            tc_frames_ = bcd_to_frames(data_int(f));
            break;
        case OP_PREROLL:
            // With preroll_runs_ the tape plays on from the park point instead of parking still.
            transport(preroll_runs_ ? BIT_PLAY : BIT_STOP, preroll_runs_ ? 0 : BIT_STILL);
            /* Before 00:00:00:00 is the end of the day before. */
            tc_frames_ = bcd_to_frames(in_point_) - preroll_frames_ + park_offset_;
            if (tc_frames_ < 0)
                tc_frames_ += 24L * 3600 * FPS;
            break;
        case OP_AUTO_EDIT:
            // Unlike PREROLL, the park offset is not applied; play starts at once and advance adds
            // record at IN.
            tc_frames_ = bcd_to_frames(in_point_) - preroll_frames_;
            if (tc_frames_ < 0)
                tc_frames_ += 24L * 3600 * FPS;
            transport(BIT_PLAY, 0);
            auto_edit_ = true;
            break;
        default:
            break;
        }
    }
    // Every frame reaching here is ACKed, motion commands without tape and the LOCAL frames
    // included.
    ack(reply);
}

void vtr_deck::set_model(int model)
{
    deck_lock guard(&lock_);
    model_ = model;
}

void vtr_deck::set_bit(int b, bool on)
{
    deck_lock guard(&lock_);
    // The high byte picks the status byte and the low byte is the mask: BIT_EDIT_READY 0x520 is
    // byte 5, mask 0x20.
    int byte = (b >> 8) & 0xF;
    if (on)
        status_[byte] |= b & 0xFF;
    else
        status_[byte] &= ~b & 0xFF;
}

// A new call replaces any staging not yet applied.
void vtr_deck::stage_bits(const std::vector<int> &clear, const std::vector<int> &set)
{
    deck_lock guard(&lock_);
    for (int i = 0; i < 16; i++)
        staged_clear_[i] = staged_set_[i] = 0;
    for (int b : clear)
        staged_clear_[(b >> 8) & 0xF] |= b & 0xFF;
    for (int b : set)
        staged_set_[(b >> 8) & 0xF] |= b & 0xFF;
    staged_ = true;
}

bool vtr_deck::bit(int b)
{
    deck_lock guard(&lock_);
    // Advancing first lets a test see a finished rewind or a started recording without a status
    // poll.
    advance(now_ms());
    return status_[(b >> 8) & 0xF] & (b & 0xFF);
}

void vtr_deck::set_tc(int bcd)
{
    deck_lock guard(&lock_);
    // tc_at_ms_ resets so time run before the set is not added to the new value.
    tc_frames_ = bcd_to_frames(bcd);
    tc_at_ms_ = now_ms();
}

int vtr_deck::tc()
{
    deck_lock guard(&lock_);
    advance(now_ms());
    return frames_to_bcd(tc_frames_);
}

void vtr_deck::set_tc_flags(int flags)
{
    deck_lock guard(&lock_);
    tc_flags_ = flags;
}

void vtr_deck::set_edit_capable(bool on)
{
    deck_lock guard(&lock_);
    edit_capable_ = on;
}

void vtr_deck::set_rewind_ms(int ms)
{
    deck_lock guard(&lock_);
    rewind_ms_ = ms;
}

void vtr_deck::set_preroll_frames(int frames)
{
    deck_lock guard(&lock_);
    preroll_frames_ = frames;
}

void vtr_deck::set_park_offset(int frames)
{
    deck_lock guard(&lock_);
    park_offset_ = frames;
}

void vtr_deck::set_preroll_runs(bool on)
{
    deck_lock guard(&lock_);
    preroll_runs_ = on;
}

int vtr_deck::in_point()
{
    deck_lock guard(&lock_);
    return in_point_;
}

int vtr_deck::edit_preset()
{
    deck_lock guard(&lock_);
    return edit_preset_;
}

void vtr_deck::set_fault(fault f)
{
    deck_lock guard(&lock_);
    fault_ = f;
}

void vtr_deck::set_delay_ms(int ms)
{
    deck_lock guard(&lock_);
    delay_ms_ = ms;
}

void vtr_deck::set_split_ms(int ms)
{
    deck_lock guard(&lock_);
    split_ms_ = ms;
}

void vtr_deck::set_status_extra(int n)
{
    deck_lock guard(&lock_);
    status_extra_ = n;
}

void vtr_deck::set_stale_before(const std::string &name, int gap_ms)
{
    deck_lock guard(&lock_);
    stale_before_ = name;
    stale_gap_ms_ = gap_ms;
}

int vtr_deck::stale_replies()
{
    deck_lock guard(&lock_);
    return stale_replies_;
}

void vtr_deck::set_late_status(int ms, int first)
{
    deck_lock guard(&lock_);
    late_status_ms_ = ms;
    late_status_first_ = first;
    late_status_playing_ = false;
}

void vtr_deck::set_late_status_playing(int ms)
{
    deck_lock guard(&lock_);
    late_status_ms_ = ms;
    late_status_first_ = -1;
    late_status_playing_ = true;
}

void vtr_deck::set_late_status_after(int ms, const std::string &name, int n)
{
    deck_lock guard(&lock_);
    late_after_cmd_ms_ = ms;
    late_after_name_ = name;
    late_after_n_ = n;
}

void vtr_deck::set_late_status_after_stop(int ms)
{
    deck_lock guard(&lock_);
    late_after_stop_ms_ = ms;
    late_stop_seen_ = false;
}

int vtr_deck::late_replies()
{
    deck_lock guard(&lock_);
    return late_replies_;
}

bool vtr_deck::holding_late_reply()
{
    deck_lock guard(&lock_);
    return late_held_;
}

void vtr_deck::hang_up()
{
    // Without the thread nothing would read the request.
    if (!th_started_)
        return;
    char h = 'h';
    (void)!write(wake_[1], &h, 1);
}

void vtr_deck::go_silent(int ms, const std::string &name, int n)
{
    deck_lock guard(&lock_);
    silent_ms_ = ms;
    silent_from_ = name;
    silent_n_ = n;
    // With a name the silence waits in line_lost for that frame; empty starts it now.
    if (name.empty())
        silent_until_ = now_ms() + ms;
}

bool vtr_deck::silence_over()
{
    deck_lock guard(&lock_);
    // A silence still waiting for its frame counts as neither begun nor over.
    return silent_from_.empty() && silent_until_ >= 0 && now_ms() >= silent_until_;
}

bool vtr_deck::silence_begun()
{
    deck_lock guard(&lock_);
    return silent_from_.empty() && silent_until_ >= 0;
}

void vtr_deck::refuse(const std::string &name, bool on)
{
    deck_lock guard(&lock_);
    // Every copy goes first, so a name is held at most once and off clears it fully.
    for (auto i = refused_.begin(); i != refused_.end();)
        i = *i == name ? refused_.erase(i) : i + 1;
    if (on)
        refused_.push_back(name);
}

void vtr_deck::ignore(const std::string &name, bool on)
{
    deck_lock guard(&lock_);
    for (auto i = ignored_.begin(); i != ignored_.end();)
        i = *i == name ? ignored_.erase(i) : i + 1;
    if (on)
        ignored_.push_back(name);
}

void vtr_deck::stop_on_its_own(bool tape_out)
{
    deck_lock guard(&lock_);
    // Advancing first banks the frames run up to the stop.
    advance(now_ms());
    transport(BIT_STOP, 0);
    if (tape_out)
        status_[0] |= BIT_TAPE_OUT;
}

void vtr_deck::set_tc_frozen(bool on)
{
    deck_lock guard(&lock_);
    // Frames run so far are banked before the freeze, and the reference resets so the frozen span
    // is not counted when it thaws.
    advance(now_ms());
    tc_frozen_ = on;
    tc_at_ms_ = now_ms();
}

void vtr_deck::jump_tc(int frames)
{
    deck_lock guard(&lock_);
    advance(now_ms());
    // Moves clamp at 00:00:00:00 rather than wrapping like a preroll.
    tc_frames_ = tc_frames_ + frames < 0 ? 0 : tc_frames_ + frames;
}

std::vector<vtr_deck::frame> vtr_deck::log()
{
    deck_lock guard(&lock_);
    return log_;
}

void vtr_deck::clear_log()
{
    deck_lock guard(&lock_);
    log_.clear();
}

std::vector<vtr_deck::frame> vtr_deck::take_log()
{
    deck_lock guard(&lock_);
    std::vector<frame> taken;
    // Swapping hands over the entries without a copy and leaves the log empty.
    taken.swap(log_);
    return taken;
}

int vtr_deck::count(const std::string &name)
{
    deck_lock guard(&lock_);
    int n = 0;
    for (const frame &f : log_)
        n += f.name == name;
    return n;
}

std::vector<std::string> vtr_deck::commands()
{
    deck_lock guard(&lock_);
    std::vector<std::string> names;
    for (const frame &f : log_) {
        // Unknown frames are kept, under the name UNKNOWN.
        const deck_cmd *c = f.bytes.size() >= 2 ? deck_find(f.bytes.data()) : nullptr;
        if (!c || !deck_is_sense(c->op))
            names.push_back(f.name);
    }
    return names;
}

bool vtr_deck::wait_for(const std::string &name, int n, int timeout_ms)
{
    // The wait is scaled by test_ms; count is polled every 5 ms, taking the lock only briefly each
    // time so the deck thread is not held off.
    long until = now_ms() + test_ms(timeout_ms);
    while (count(name) < n) {
        if (now_ms() > until)
            return false;
        sleep_ms(5);
    }
    return true;
}
