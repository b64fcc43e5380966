#include "platform/platform_thread.h"

#include <atomic>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

void platform_thread_raise_priority(void)
{
    /* A lower nice value for this thread only; refused without privilege. */
    setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), -10);
}

/* A default id names no thread, so nothing matches before the set. */
static std::atomic<std::thread::id> window_thread;

void platform_thread_window_set(void)
{
    window_thread.store(std::this_thread::get_id());
}

int platform_thread_window_is_current(void)
{
    return window_thread.load() == std::this_thread::get_id();
}
