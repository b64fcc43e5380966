/*
 * Process entry point that hands everything to matte_main.
 */
#include "matte/matte_main.h"

int main(int argc, char **argv)
{
    return matte_main(argc, argv);
}
