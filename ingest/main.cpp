/*
 * Hands the arguments to ingest_main and exits with its result.
 */
#include "ingest/ingest_main.h"

int main(int argc, char **argv)
{
    return ingest_main(argc, argv);
}
