/*
 * Hands argc and argv to srvui_main and returns its exit status.
 */
#include "srv/srvui_main.h"

int main(int argc, char **argv)
{
    return srvui_main(argc, argv);
}
