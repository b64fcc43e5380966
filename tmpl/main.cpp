/*
 * Entry point: passes the command line unchanged to tmpl_main.
 */
#include "tmpl/tmpl_main.h"

int main(int argc, char **argv)
{
    return tmpl_main(argc, argv);
}
