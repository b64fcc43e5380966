#ifndef VELTROX_SRV_BUSY_H
#define VELTROX_SRV_BUSY_H

/* A busy run's step that calls servers (common/ui_busy.h): made on the
 * worker as the GTK thread would make it. The worker never waits on a
 * server marked as not answering, as the GTK thread never does, and once
 * the step has returned the GTK thread's veltrox_unanswered tells of the
 * step's last call, so the caller reads the outcome as it always has. */

#include "common/ui_busy.h"

/* GTK thread, GDK lock held: ui_busy_call of job(arg), whose server calls
 * behave as the GTK thread's own. Off the GTK thread the job runs there. */
int srv_busy_call(ui_busy_t *b, int (*job)(void *arg), void *arg);

#endif
