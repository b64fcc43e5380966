#ifndef VELTROX_SRV_POOL_H
#define VELTROX_SRV_POOL_H

/* The server client pool (veltrox_init), started once by a program before
 * any server call. A pool without a single client is told on standard
 * error: the program still comes up, and each of its calls then fails with
 * its own line. */
void srv_pool_start(const char *program, const char *version);

#endif
