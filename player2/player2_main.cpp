/*
 * Describes this program to the shared playout_main: its name and version, its four life-cycle
 * steps, and two lambdas that set up and release the record's metadata lookup data.
 */
#include "player2/player2_main.h"

#include "events/veltroxbox_whois.h"
#include "player2/instance.h"
#include "playlist/playout_main.h"

int player2_main(int argc, char **argv)
{
    static const playout_program_t<instance_t> program = {
        INSTANCE_APP_NAME,
        INSTANCE_APP_VERSION,
        instance_create,
        instance_init,
        instance_release,
        instance_destroy,
        [](instance_t *app) { veltroxbox_whois_init(&app->whois); },
        [](instance_t *app) { veltroxbox_whois_release(&app->whois); },
    };
    return playout_main(argc, argv, program);
}
