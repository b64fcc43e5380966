#include "player/control.h"

#include "client/veltrox.h"
#include "player/instance.h"

static_assert(BUTTON_LAST <= PLAYOUT_BUTTONS, "every id has a slot in the record");

void control_init(instance_t *app)
{
    char name[] = INSTANCE_APP_NAME;
    char version[] = INSTANCE_APP_VERSION;
    veltrox_init(name, version);
}
