#ifndef VELTROX_PLATFORM_RUN_ID_H
#define VELTROX_PLATFORM_RUN_ID_H

/* A number that tells this run of the program from every other run, on
 * this machine or another: what a program writes into the items it leaves
 * on a shared server so that it never takes an earlier run's (or another
 * station's) items for its own. */

#include <stdint.h>

/* The run's number: drawn once, from the system's random source (the clock
 * and the process id when that gives nothing), never 0, the same for every
 * later call of the run. Any thread. */
uint64_t platform_run_id(void);

/* Draws the number afresh, as a new run of the program would: for a test
 * that plays two runs one after the other in one process. */
void platform_run_id_renew(void);

#endif
