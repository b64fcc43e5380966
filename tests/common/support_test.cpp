#include "common/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(Support, ExecutableFolderIsTheProgramsFolder)
{
    std::string expected = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    char path[4096];
    memset(path, 'x', sizeof path);
    EXPECT_EQ(path, this_executable_module_path(path, sizeof path));
    EXPECT_EQ(expected, path);
}

/* A name that does not fit would be cut somewhere in the middle and name
 * another folder: the answer is empty instead. */
TEST(Support, ExecutableFolderThatDoesNotFitIsEmpty)
{
    char path[8];
    memset(path, 'x', sizeof path);
    this_executable_module_path(path, sizeof path);
    EXPECT_STREQ("", path);
}
