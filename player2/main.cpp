/*
 * Program entry; all the work is done by player2_main.
 */
#include "player2/player2_main.h"

int main(int argc, char **argv)
{
    return player2_main(argc, argv);
}
