/*
 * Starts the server client pool under the program's name and version, and reports a failed start
 * on standard error.
 */
#include "common/srv/srv_pool.h"

#include <stdio.h>

#include "client/strl.h"
#include "client/veltrox.h"

void srv_pool_start(const char *program, const char *version)
{
    char name[260], ver[260];
    // Names or versions longer than 259 characters are cut short.
    strlcpy(name, program, sizeof(name));
    strlcpy(ver, version, sizeof(ver));
    int r = veltrox_init(name, ver);
    if (r < 0)
        fprintf(stderr, "%s: no server client could be made (%d: %s): every server call fails\n",
                program, r, veltrox_strerror(r));
}
