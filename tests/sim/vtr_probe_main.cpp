/* vtr-probe: see tests/support/vtr_probe.h. */

#include "tests/support/vtr_probe.h"

int main(int argc, char **argv)
{
    return vtr_probe_main(argc, argv);
}
