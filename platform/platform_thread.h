#ifndef VELTROX_PLATFORM_THREAD_H
#define VELTROX_PLATFORM_THREAD_H

/* Raises the calling thread's scheduling priority where the system allows
 * it (a time-critical serial loop); silently keeps it otherwise. */
void platform_thread_raise_priority(void);

/* The program's window thread, recorded once at start-up so that every
 * layer can tell it apart (it must never wait long); 0 before. */
void platform_thread_window_set(void);
int platform_thread_window_is_current(void);

#endif
