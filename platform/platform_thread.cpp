#include "platform/platform_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

void platform_thread_raise_priority(void)
{
    /* A lower nice value for this thread only; refused without privilege. */
    setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), -10);
}
