/*
 * Tests file_save, which takes a target path and a writer callback and returns 0, the writer's own
 * negative code, or a negative errno. Each test gets a fixture directory under the system
 * temporary directory, created in SetUp and removed in TearDown. The tests check the target's
 * contents and use entries() to count what the directory holds, so a temporary file left beside
 * the target shows up as an extra entry.
 */
#include "common/file_save.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path &p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int write_hello(FILE *f, void *)
{
    // fputs returns a non-negative value on success, so success gives 0; a failure gives the errno
    // as a negative number, the form the /dev/full case expects as -ENOSPC.
    return fputs("hello\n", f) >= 0 ? 0 : -errno;
}

int fail_half_way(FILE *f, void *)
{
    fputs("half", f);
    // Writes part of the data and then reports -5, so the test can check that a partial write
    // never replaces the old contents.
    return -5;
}

struct FileSave : ::testing::Test {
    // The process id in the name keeps test processes running side by side out of each other's
    // directory.
    fs::path dir = fs::temp_directory_path() / ("file_save_" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    size_t entries() const { return (size_t)std::distance(fs::directory_iterator(dir), {}); }
};

TEST_F(FileSave, FailureKeepsTheOldFileAndLeavesNoTemporary)
{
    fs::path target = dir / "list.txt";
    std::ofstream(target) << "old\n";

    EXPECT_EQ(file_save(target.c_str(), fail_half_way, nullptr), -5);
    EXPECT_EQ(contents(target), "old\n");
    // Exactly one entry, the target itself, so the failed save left no temporary file behind.
    EXPECT_EQ(entries(), 1u);

    EXPECT_EQ(file_save(target.c_str(), write_hello, nullptr), 0);
    EXPECT_EQ(contents(target), "hello\n");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileSave, LinkIsSavedThroughAndADeviceReportsItsError)
{
    fs::path real = dir / "real.txt";
    fs::path link = dir / "link.txt";
    std::ofstream(real) << "old\n";
    fs::create_symlink(real, link);

    EXPECT_EQ(file_save(link.c_str(), write_hello, nullptr), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(real), "hello\n");

    // Writes to /dev/full fail with ENOSPC, and the test expects that code back as a negative
    // number.
    EXPECT_EQ(file_save("/dev/full", write_hello, nullptr), -ENOSPC);
    EXPECT_EQ(file_save((dir / "missing" / "x.txt").c_str(), write_hello, nullptr), -ENOENT);
}

} // namespace
