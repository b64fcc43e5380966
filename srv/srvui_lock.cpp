/*
 * Sets up the application's recursive lock through the platform helper.
 */
#include "srv/srvui_lock.h"

#include "platform/platform_mutex.h"

int srvui_lock_init(instance_t *app)
{
    return platform_mutex_init_recursive(&app->lock);
}
