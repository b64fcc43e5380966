#ifndef VELTROX_TEST_TEMP_DIR_H
#define VELTROX_TEST_TEMP_DIR_H

/* A fresh folder under /tmp for one test, removed with all it holds when the
 * guard goes. */

#include <string>
#include <vector>

class temp_dir {
public:
    explicit temp_dir(const std::string &prefix = "veltrox");
    ~temp_dir();
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;

    const std::string &path() const { return path_; }
    /* path()/name */
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    /* Writes a file in the folder and returns its path ("" on failure). */
    std::string write(const std::string &name, const std::string &content) const;
    /* The bytes of a file in the folder ("" when it cannot be read). */
    std::string read(const std::string &name) const;

private:
    std::string path_;
};

/* The names in a folder, "." and ".." left out, in the order listed. */
std::vector<std::string> folder_entries(const std::string &folder);

#endif
