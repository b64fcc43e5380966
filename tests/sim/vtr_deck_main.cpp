/* veltrox-deck: the tests' 9-pin tape deck on a pseudo-terminal, as a
 * program, for running VeltroxIngestUI with a VTR sub-application by hand:
 *
 *     veltrox-deck [--tc HH:MM:SS:FF] [--park-offset FRAMES] [--local]
 *                  [--cassette-out] [--late-status MS]
 *                  [--late-status-playing MS] [--late-status-after NAME MS]
 *                  [--late-status-after-stop MS] [--refuse NAME]...
 *                  [--ignore NAME]... [--log]
 *
 * --late-status answers one status request MS late once the deck records;
 * --late-status-playing one once the tape plays (an auto edit's preroll
 * too); --late-status-after NAME the first one after the command NAME
 * (EDIT_PRESET: at a print's edit-mode check); --late-status-after-stop
 * the first one after it stops from play or record. --refuse NAME answers every command of that name (as the log
 * names it: REWIND, PREROLL, IN_DATA_PRESET...) with a NACK, --ignore NAME
 * leaves it unanswered and not carried out; the status polls are answered
 * all the same.
 * Prints the pty's path as its first line (give it to --vtr), then, with
 * --log, one line per command received: "MS TIMECODE NAME". Runs until
 * interrupted or terminated; a usage error gives 2. */

#include "tests/support/vtr_deck.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <string>

namespace {

std::atomic<int> f_exit{0};

void on_signal(int)
{
    f_exit = 1;
}

int usage()
{
    fprintf(stderr, "usage: veltrox-deck [--tc HH:MM:SS:FF] [--park-offset FRAMES] [--local]\n"
                    "                    [--cassette-out] [--late-status MS]\n"
                    "                    [--late-status-playing MS] [--late-status-after NAME MS]\n"
                    "                    [--late-status-after-stop MS] [--refuse NAME]...\n"
                    "                    [--ignore NAME]... [--log]\n");
    return 2;
}

/* "HH:MM:SS:FF" as BCD; -1 when it is not one. */
int parse_tc(const char *s)
{
    unsigned h, m, sec, f;
    char end;
    if (sscanf(s, "%2u:%2u:%2u:%2u%c", &h, &m, &sec, &f, &end) != 4 || h > 23 || m > 59 ||
        sec > 59 || f > 24)
        return -1;
    int bcd = 0;
    for (unsigned v : {h, m, sec, f})
        bcd = bcd << 8 | (int)(v / 10) << 4 | (int)(v % 10);
    return bcd;
}

} // namespace

int main(int argc, char **argv)
{
    vtr_deck deck;
    bool log = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--tc" && i + 1 < argc) {
            int bcd = parse_tc(argv[++i]);
            if (bcd < 0)
                return usage();
            deck.set_tc(bcd);
        } else if (a == "--park-offset" && i + 1 < argc) {
            deck.set_park_offset(atoi(argv[++i]));
        } else if (a == "--local") {
            deck.set_local(true);
        } else if (a == "--late-status" && i + 1 < argc) {
            int ms = atoi(argv[++i]);
            if (ms <= 0)
                return usage();
            deck.set_late_status(ms);
        } else if (a == "--late-status-playing" && i + 1 < argc) {
            int ms = atoi(argv[++i]);
            if (ms <= 0)
                return usage();
            deck.set_late_status_playing(ms);
        } else if (a == "--late-status-after" && i + 2 < argc && argv[i + 1][0]) {
            std::string name = argv[++i];
            int ms = atoi(argv[++i]);
            if (ms <= 0)
                return usage();
            deck.set_late_status_after(ms, name);
        } else if (a == "--late-status-after-stop" && i + 1 < argc) {
            int ms = atoi(argv[++i]);
            if (ms <= 0)
                return usage();
            deck.set_late_status_after_stop(ms);
        } else if ((a == "--refuse" || a == "--ignore") && i + 1 < argc && argv[i + 1][0]) {
            if (a == "--refuse")
                deck.refuse(argv[++i], true);
            else
                deck.ignore(argv[++i], true);
        } else if (a == "--cassette-out") {
            deck.set_cassette_out(true);
        } else if (a == "--log") {
            log = true;
        } else {
            return usage();
        }
    }
    if (deck.path().empty()) {
        fprintf(stderr, "veltrox-deck: no pseudo-terminal\n");
        return 1;
    }
    printf("%s\n", deck.path().c_str());
    fflush(stdout);

    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);
    while (!f_exit) {
        struct timespec ts = {0, 50 * 1000000L};
        nanosleep(&ts, nullptr);
        std::vector<vtr_deck::frame> frames = deck.take_log();
        if (!log)
            continue;
        for (const vtr_deck::frame &f : frames) {
            if (f.name == "STATUS_SENSE" || f.name == "CURRENT_TIME_SENSE" ||
                f.name == "DEVICE_TYPE_REQUEST")
                continue;
            printf("%ld %02X:%02X:%02X:%02X %s\n", f.ms, f.tc >> 24 & 0xFF, f.tc >> 16 & 0xFF,
                   f.tc >> 8 & 0xFF, f.tc & 0xFF, f.name.c_str());
        }
        fflush(stdout);
    }
    return 0;
}
