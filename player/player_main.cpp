/*
 * Runs the shared playout main with this program's name, version and life-cycle functions, leaving
 * the two last hooks NULL.
 */
#include "player/player_main.h"

#include "player/instance.h"
#include "playlist/playout_main.h"

int player_main(int argc, char **argv)
{
    static const playout_program_t<instance_t> program = {
        INSTANCE_APP_NAME,
        INSTANCE_APP_VERSION,
        instance_create,
        instance_init,
        instance_release,
        instance_destroy,
        NULL,
        NULL,
    };
    return playout_main(argc, argv, program);
}
