/*
 * Resets the kernel's peak resident size at construction, then reports how far that peak has risen
 * above the resident size read at the same moment.
 */
#include "tests/support/peak_memory.h"

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Returns the number after "field:" in kB, or -1 when the file or field is missing; the check for
// ':' keeps "VmRSS" from matching a longer field name.
long status_kib(const char *field)
{
    FILE *f = fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long v = -1;
    size_t n = strlen(field);
    while (fgets(line, sizeof(line), f))
        if (!strncmp(line, field, n) && line[n] == ':')
            v = atol(line + n + 1);
    fclose(f);
    return v;
}

} // namespace

peak_memory::peak_memory()
{
    malloc_trim(0); /* what is free is not counted as standing */
    FILE *refs = fopen("/proc/self/clear_refs", "w");
    // Writing "5" to clear_refs resets VmHWM to the current resident size.
    works_ = refs && fputs("5", refs) >= 0;
    if (refs)
        works_ = fclose(refs) == 0 && works_;
    before_kib_ = status_kib("VmRSS");
    works_ = works_ && before_kib_ >= 0;
}

double peak_memory::grown_mib() const
{
    // Example: 100000 kB before and a VmHWM of 116384 kB give 16.0 MiB.
    return (double)(status_kib("VmHWM") - before_kib_) / 1024.0;
}
