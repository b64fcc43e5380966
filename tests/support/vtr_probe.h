#ifndef VELTROX_TEST_VTR_PROBE_H
#define VELTROX_TEST_VTR_PROBE_H

/* vtr-probe: runs a VTR service on a serial device and prints one line per
 * callback, for manual work with a deck and for tests:
 *
 *     vtr-probe DEVICE [--seconds N] [--send NAME]...
 *
 *     online 0|1          model 0x%04x          tc HH:MM:SS:FF
 *     bit NAME 0|1        (the named status bits)
 *     reply NAME ID_NAME  (once online, per --send, e.g. "reply PLAY ACK")
 *
 * Ends after N seconds (default 2) with status 0; a usage error gives 2. */
int vtr_probe_main(int argc, char **argv);

#endif
