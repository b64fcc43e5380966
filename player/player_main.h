#ifndef PLAYER_PLAYER_MAIN_H
#define PLAYER_PLAYER_MAIN_H

/* The whole of VeltroxPlayerUI's main: set-up, the window's life and the
 * tear-down. Returns the program's exit status: 0, or 1 when "TC_MODE" names
 * no timecode mode. With "--single-instance" and a running copy it ends the
 * process with status 0 instead of returning. */
int player_main(int argc, char **argv);

#endif
