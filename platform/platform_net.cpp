/*
 * Ignores SIGPIPE for the whole process, so socket writes fail with EPIPE.
 */
#include "platform/platform_net.h"

#include <signal.h>

int platform_net_startup(void)
{
    signal(SIGPIPE, SIG_IGN);
    return 0;
}
