#include "common/ui_gtk_thread.h"

#include <atomic>
#include <thread>

/* A default id names no thread, so nothing matches before the init. */
static std::atomic<std::thread::id> gtk_thread;
static void (*on_init)(void);

void ui_gtk_thread_on_init(void (*hook)(void))
{
    on_init = hook;
}

void ui_gtk_thread_init(void)
{
    gtk_thread.store(std::this_thread::get_id());
    if (on_init)
        on_init();
}

int ui_gtk_thread_is_current(void)
{
    return gtk_thread.load() == std::this_thread::get_id();
}
