#ifndef SRV_SRVUI_LOCK_H
#define SRV_SRVUI_LOCK_H

/* Holds the application lock for a scope. */

#include "srv/srvui_app.h"

struct srvui_lock_guard {
    explicit srvui_lock_guard(instance_t *app) : app_(app) { pthread_mutex_lock(&app_->lock); }
    ~srvui_lock_guard() { pthread_mutex_unlock(&app_->lock); }
    srvui_lock_guard(const srvui_lock_guard &) = delete;
    srvui_lock_guard &operator=(const srvui_lock_guard &) = delete;

private:
    instance_t *app_;
};

/* Creates the recursive application lock. Returns 0 or a negated errno. */
int srvui_lock_init(instance_t *app);

#endif
