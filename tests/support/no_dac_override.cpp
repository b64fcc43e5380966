/*
 * Clears the calling thread's effective file-access override bits through raw capget and capset
 * calls, then restores them; the permitted and inheritable sets are written back as they were
 * read.
 */
#include "tests/support/no_dac_override.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool get_caps(__user_cap_data_struct data[2])
{
    // Version 3 takes two data words, for capabilities 0 to 31 and 32 to 63; pid 0 names the
    // calling thread.
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool set_caps(__user_cap_data_struct data[2])
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

// Both capabilities number below 32, so they sit in data[0].
const unsigned dac_bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

} // namespace

no_dac_override::no_dac_override()
{
    __user_cap_data_struct data[2] = {};
    if (!get_caps(data))
        return;
    // ok_ stays false when capset fails, and the destructor then leaves the capabilities alone.
    saved_effective_ = data[0].effective;
    data[0].effective &= ~dac_bits;
    ok_ = set_caps(data);
}

no_dac_override::~no_dac_override()
{
    if (!ok_)
        return;
    __user_cap_data_struct data[2] = {};
    if (get_caps(data)) {
        data[0].effective = saved_effective_;
        set_caps(data);
    }
}
