/*
 * Checks platform_exe_path against the /proc/self/exe link. It fills the buffer with the running
 * program's path and returns its length. When the buffer has no room for the terminating NUL, it
 * returns -36 and leaves the buffer untouched.
 */
#include "platform/platform_exe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(PlatformExe, NamesTheRunningProgram)
{
    std::string expected = std::filesystem::read_symlink("/proc/self/exe").string();
    char path[4096];
    ASSERT_EQ((int)expected.size(), platform_exe_path(path, sizeof path));
    EXPECT_EQ(expected, path);
}

TEST(PlatformExe, RefusesABufferTooSmall)
{
    std::string expected = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string path(expected.size(), 'x'); /* no room for the NUL */
    EXPECT_EQ(-36, platform_exe_path(&path[0], path.size()));
    EXPECT_EQ(std::string(expected.size(), 'x'), path);
}
