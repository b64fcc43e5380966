#ifndef VELTROX_PLATFORM_THREAD_H
#define VELTROX_PLATFORM_THREAD_H

/* Raises the calling thread's scheduling priority where the system allows
 * it (a time-critical serial loop); silently keeps it otherwise. */
void platform_thread_raise_priority(void);

#endif
