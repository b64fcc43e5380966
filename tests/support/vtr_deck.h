#ifndef VELTROX_TEST_VTR_DECK_H
#define VELTROX_TEST_VTR_DECK_H

/* A 9-pin tape deck on a pseudo-terminal, for tests and vtr-probe: the code
 * under test opens path() as its serial port. The deck answers from its own
 * tables (it shares nothing with the code it checks): device type, status
 * and LTC time senses; transport commands that move its status bits (REWIND
 * runs for rewind_ms and ends stopped at 00:00:00:00, EJECT takes the tape
 * out); timecode presets, IN preset, EDIT_PRESET (sets the edit-ready bit
 * 0x520 when the knob allows it) and AUTO_EDIT (prerolls, plays, records
 * from IN); timecode running at 25 frames a second while playing or
 * recording, a time of day (past 23:59:59:24 it reads 00:00:00:00, and a
 * preroll before 00:00:00:00 parks at the day's end); PREROLL_TIME_PRESET and PREROLL (parks still at IN - preroll
 * + park offset); LOCAL and record inhibit refusing with NACK; ACK for the
 * rest it knows, NACK for what it does not; one named command refused or
 * left unanswered on demand. Every frame it receives is
 * logged with the time and the deck's timecode at its arrival.
 *
 * Faults for the reply path: silence, a delay (a late reply that a newer
 * command has overtaken is dropped, never answered into the next
 * exchange), replies written in two pieces, a bad checksum, garbage, a status reply announcing extra bytes,
 * hanging up the line, and one status reply given late while recording,
 * while playing, after a named command or after a stop from play (written
 * however late, as a real deck that does not know it was given up on). A line that goes dead for a while from a
 * given frame on (a loose cable, a busy deck), and a preroll that never
 * settles. */

#include <pthread.h>

#include <string>
#include <vector>

class vtr_deck {
public:
    /* Status bits as byte << 8 | mask, as the suite names them. */
    static constexpr int BIT_LOCAL = 0x001;
    static constexpr int BIT_TAPE_OUT = 0x020;
    static constexpr int BIT_STANDBY = 0x180;
    static constexpr int BIT_STOP = 0x120;
    static constexpr int BIT_EJECT = 0x110;
    static constexpr int BIT_REWIND = 0x108;
    static constexpr int BIT_FAST_FWD = 0x104;
    static constexpr int BIT_RECORD = 0x102;
    static constexpr int BIT_PLAY = 0x101;
    static constexpr int BIT_SHUTTLE = 0x220;
    static constexpr int BIT_JOG = 0x210;
    static constexpr int BIT_VAR = 0x208;
    static constexpr int BIT_STILL = 0x202;
    static constexpr int BIT_EDIT_READY = 0x520;
    static constexpr int BIT_RECORD_INHIBIT = 0x801;

    enum fault { FAULT_NONE, FAULT_SILENT, FAULT_BAD_CHECKSUM, FAULT_GARBAGE };

    struct frame {
        long ms; /* since the deck was made */
        int tc;  /* the deck's timecode (BCD) when it came */
        std::string name; /* the deck's name for it, or "UNKNOWN" */
        std::vector<unsigned char> bytes;
    };

    vtr_deck();
    ~vtr_deck();
    vtr_deck(const vtr_deck &) = delete;
    vtr_deck &operator=(const vtr_deck &) = delete;

    /* The slave device to open; empty when no pty could be made. */
    const std::string &path() const { return path_; }

    void set_model(int model);
    void set_bit(int b, bool on);
    /* Clears every bit of `clear`, then sets those of `set`, all at once when
     * the next status round begins (the sense of byte 0): the code under
     * test never reads half of the change in one round. */
    void stage_bits(const std::vector<int> &clear, const std::vector<int> &set);
    bool bit(int b);
    /* The timecode as BCD 0xHHMMSSFF. */
    void set_tc(int bcd);
    int tc();
    /* Flag bits OR'ed into every time reply (drop frame, field, groups). */
    void set_tc_flags(int flags);
    void set_edit_capable(bool on);
    void set_rewind_ms(int ms);
    void set_preroll_frames(int frames);
    /* PREROLL parks this many frames off IN - preroll (a deck that misses). */
    void set_park_offset(int frames);
    /* PREROLL is answered but the tape runs on from the park point: a deck
     * whose preroll never settles. */
    void set_preroll_runs(bool on);
    void set_local(bool on) { set_bit(BIT_LOCAL, on); }
    void set_cassette_out(bool on) { set_bit(BIT_TAPE_OUT, on); }
    int in_point(); /* BCD, as preset */
    int edit_preset();

    void set_fault(fault f);
    void set_delay_ms(int ms);
    void set_split_ms(int ms); /* 0: one write */
    void set_status_extra(int n);
    void hang_up();
    /* The line goes dead for ms (real time, unscaled: it is the deck's own
     * behaviour): from the n-th frame named `name` that comes after this
     * call, that frame included, or at once for an empty name. Frames lost
     * so are neither logged, nor acted on, nor answered; the deck runs on
     * meanwhile (a playing tape keeps playing). */
    void go_silent(int ms, const std::string &name = "", int n = 1);
    /* A silence has begun and ended: the deck answers again. */
    bool silence_over();
    /* A silence has begun (it may be over). */
    bool silence_begun();
    /* The next status request for byte `first` (-1: any) that comes while
     * the deck records is answered ms late, once; the deck reads nothing
     * meanwhile. late_replies() counts those written; holding_late_reply()
     * tells one is taken and not yet written. */
    void set_late_status(int ms, int first = -1);
    /* The next status request that comes while the tape plays (an auto
     * edit's preroll, a PLAY; recording too) is answered ms late, once. */
    void set_late_status_playing(int ms);
    /* The first status request after the n-th frame named `name` that comes
     * after this call is answered ms late, once (after EDIT_PRESET: at an
     * edit-mode check; after PREROLL: while the tape parks). */
    void set_late_status_after(int ms, const std::string &name, int n = 1);
    /* The first status request after the deck stops from play or record
     * (as between two items of an ingest) is answered ms late, once. */
    void set_late_status_after_stop(int ms);
    int late_replies();
    bool holding_late_reply();
    /* The next frame named `name` is answered by a time reply first, as a
     * late answer to an earlier time sense, then gap_ms later by its own
     * reply (0: both in one write). stale_replies() counts those written. */
    void set_stale_before(const std::string &name, int gap_ms = 0);
    int stale_replies();

    /* Frames named `name` are refused with a NACK while on (as a deck does
     * one it cannot carry out now, an EJECT or PLAY without a tape). */
    void refuse(const std::string &name, bool on);
    /* Frames named `name` get no reply while on: logged, neither carried
     * out nor answered, while every other frame (the status polls too) is
     * answered as usual (a deck that lets one command drop). */
    void ignore(const std::string &name, bool on);
    /* The transport stops as the deck's own (end of tape, a hand on its
     * panel); with tape_out its cassette is out too (STOP/UNTHREADED). */
    void stop_on_its_own(bool tape_out);
    /* While on, the timecode stands still whatever the transport does. */
    void set_tc_frozen(bool on);
    /* The timecode moves by frames at once (negative: back). */
    void jump_tc(int frames);

    std::vector<frame> log();
    void clear_log();
    /* The log so far, emptied: a deck that runs for hours stays small. */
    std::vector<frame> take_log();
    /* Frames received with this name so far. */
    int count(const std::string &name);
    /* The names received, polls (senses) left out. */
    std::vector<std::string> commands();
    bool wait_for(const std::string &name, int n, int timeout_ms);

private:
    static void *thread_proc(void *arg);
    void run();
    void handle(const unsigned char *f, int len, std::vector<unsigned char> &reply);
    void advance(long now);
    void transport(int set_bit1, int set_bit2);
    long now_ms() const;
    bool line_lost(const unsigned char *f, long now);

    std::string path_;
    int master_ = -1;
    int wake_[2] = {-1, -1};
    pthread_t th_;
    bool th_started_ = false;
    pthread_mutex_t lock_;
    long epoch_ms_ = 0;

    unsigned char status_[16] = {};
    bool staged_ = false;
    unsigned char staged_clear_[16] = {};
    unsigned char staged_set_[16] = {};
    int model_ = 0xF0E0;
    long tc_frames_ = 0;
    long tc_at_ms_ = 0;
    int speed_ = 0; /* 1 while the tape runs at play speed */
    long rewind_until_ = -1;
    int rewind_ms_ = 300;
    bool edit_capable_ = true;
    int edit_preset_ = 0;
    int in_point_ = 0;
    bool auto_edit_ = false;
    int preroll_frames_ = 25;
    int park_offset_ = 0;
    bool preroll_runs_ = false;
    int tc_flags_ = 0;
    std::vector<std::string> refused_;
    std::vector<std::string> ignored_;
    bool tc_frozen_ = false;

    fault fault_ = FAULT_NONE;
    int delay_ms_ = 0;
    int split_ms_ = 0;
    int status_extra_ = 0;
    int late_status_ms_ = 0;
    int late_status_first_ = -1;
    bool late_status_playing_ = false; /* late_status_ms_ waits for PLAY, not RECORD */
    int late_after_cmd_ms_ = 0;
    std::string late_after_name_; /* the frame it waits for; empty: none, or seen */
    int late_after_n_ = 0;        /* that many more of it */
    int late_after_stop_ms_ = 0;
    bool late_stop_seen_ = false; /* stopped from play with late_after_stop_ms_ set */
    int late_now_ms_ = 0; /* the frame just handled is answered this late */
    int late_replies_ = 0;
    bool late_held_ = false;
    bool hung_up_ = false;
    std::string silent_from_; /* the frame a silence waits for; empty: none */
    int silent_n_ = 0;        /* that many more of it, this one included */
    int silent_ms_ = 0;
    long silent_until_ = -1;  /* the end of the silence begun, -1 none yet */
    std::string stale_before_;
    int stale_gap_ms_ = 0;
    std::vector<unsigned char> stale_now_; /* written before the frame's own reply */
    int stale_replies_ = 0;
    std::vector<frame> log_;
};

#endif
