#ifndef MATTE_MATTE_MAIN_H
#define MATTE_MATTE_MAIN_H

/* The whole of VeltroxMatteCreatorUI's main: set-up, the window's life and
 * the tear-down. Returns 0. With "--single-instance" and a running copy it
 * ends the process with status 0 instead of returning. */
int matte_main(int argc, char **argv);

#endif
