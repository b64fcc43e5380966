/*
 * Runs a VTR service on the device named on the command line and prints one line per state
 * callback (model, timecode, each status bit, online) through say. Callbacks are registered before
 * the service starts. The main loop then polls the online state every 10 ms until the deadline.
 * The first time it sees the deck online, it sends each --send command once, synchronously, and
 * prints its reply.
 */
#include "tests/support/vtr_probe.h"

#include "common/timecode.h"
#include "common/vtr/vtr_cmd.h"
#include "common/vtr/vtr_srv.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Serializes the output so that lines written by callbacks and by the main loop never interleave.
std::mutex out_lock;

void say(const char *line)
{
    std::lock_guard<std::mutex> guard(out_lock);
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

// Linear search of the status-bit table; returns "?" for a bit number it does not list.
const char *bit_name(int b)
{
    for (const vtr_state_bit_t &info : vtr_state_bits_info)
        if (info.b == b)
            return info.name;
    return "?";
}

void on_state(vtr_srv_t *srv, int state_id, int value, void *)
{
    char line[64];
    switch (state_id) {
    case VTR_SRV_ONLINE:
        snprintf(line, sizeof(line), "online %d", value);
        break;
    case VTR_SRV_MODEL:
        snprintf(line, sizeof(line), "model 0x%04x", value);
        break;
    case VTR_SRV_TC: {
        char txt[16];
        snprintf(line, sizeof(line), "tc %s", tc_bcd2txt(value, txt));
        break;
    }
    // Any other state id is taken as a status bit: value carries the bit number, and whether it is
    // set is read back from the service.
    default: {
        int set = 0;
        vtr_srv_get(srv, VTR_SRV_BIT, value, &set);
        snprintf(line, sizeof(line), "bit %s %d", bit_name(value), set);
    }
    }
    say(line);
}

long now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Uses the monotonic clock, so a wall-clock change cannot move the deadline.
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void sleep_ms(int ms)
{
    // 1500 ms becomes {1 s, 500000000 ns}.
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&ts, NULL);
}

int usage()
{
    fprintf(stderr, "usage: vtr-probe DEVICE [--seconds N] [--send NAME]...\n");
    return 2;
}

} // namespace

int vtr_probe_main(int argc, char **argv)
{
    const char *device = NULL;
    int seconds = 2;
    std::vector<std::string> sends;
    for (int i = 1; i < argc; i++) {
        // A flag with no argument after it, a second device, or an unknown dash argument all end
        // in usage.
        if (!strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--send") && i + 1 < argc)
            sends.push_back(argv[++i]);
        else if (argv[i][0] != '-' && !device)
            device = argv[i];
        else
            return usage();
    }
    if (!device)
        return usage();
    // All names are checked before the service exists, so an unknown name exits 2 without opening
    // the device.
    for (const std::string &name : sends)
        if (vtr_cmd_by_name(name.c_str()) == VTR_CMD_UNDEFINED) {
            fprintf(stderr, "vtr-probe: no command named %s\n", name.c_str());
            return 2;
        }

    vtr_srv_t *srv = vtr_srv_create();
    if (!srv || vtr_srv_set(srv, VTR_SRV_PORT, device)) {
        fprintf(stderr, "vtr-probe: cannot use port [%s]\n", device);
        vtr_srv_destroy(srv);
        return 2;
    }
    vtr_srv_reg_state_cb(srv, VTR_SRV_MODEL, -1, on_state, NULL);
    vtr_srv_reg_state_cb(srv, VTR_SRV_TC, -1, on_state, NULL);
    for (int i = VTR_STATE_BITS_COUNT - 1; i >= 0; i--)
        vtr_srv_reg_state_cb(srv, VTR_SRV_BIT, vtr_state_bits_info[i].b, on_state, NULL);
    vtr_srv_reg_state_cb(srv, VTR_SRV_ONLINE, -1, on_state, NULL);
    vtr_srv_start(srv);

    long until = now_ms() + seconds * 1000L;
    // With no --send, sent starts true and the loop only waits.
    bool sent = sends.empty();
    while (now_ms() < until) {
        int online = 0;
        vtr_srv_get(srv, VTR_SRV_ONLINE, &online);
        if (online && !sent) {
            sent = true;
            for (const std::string &name : sends) {
                int r = vtr_srv_send_cmd_sync(srv, NULL, vtr_cmd_by_name(name.c_str()), 0, 0, NULL);
                char line[96];
                // A positive result names the reply command; zero or a negative result is printed
                // as a number.
                if (r > 0)
                    snprintf(line, sizeof(line), "reply %s %s", name.c_str(), vtr_cmd_name(r));
                else
                    snprintf(line, sizeof(line), "reply %s %d", name.c_str(), r);
                say(line);
            }
        }
        sleep_ms(10);
    }
    // Returns 0 even if the deck never came online.
    vtr_srv_destroy(srv);
    return 0;
}
