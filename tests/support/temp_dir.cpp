/*
 * Makes a private folder with mkdtemp and deletes its whole tree in the destructor; write and read
 * move whole files in binary through file()'s paths.
 */
#include "tests/support/temp_dir.h"

#include <dirent.h>
#include <ftw.h>
#include <string.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <vector>

temp_dir::temp_dir(const std::string &prefix)
{
    std::string tmpl = "/tmp/" + prefix + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    // On failure path_ stays empty, which the destructor takes as nothing to remove.
    if (mkdtemp(name.data()))
        path_ = name.data();
}

temp_dir::~temp_dir()
{
    if (path_.empty())
        return;
    // FTW_DEPTH removes contents before their folder; FTW_PHYS removes links themselves, not their
    // targets.
    nftw(path_.c_str(), [](const char *path, const struct stat *, int, FTW *) { return remove(path); },
         8, FTW_DEPTH | FTW_PHYS);
}

std::string temp_dir::write(const std::string &name, const std::string &content) const
{
    std::string p = file(name);
    std::ofstream f(p, std::ios::binary);
    f << content;
    f.close();
    // Checked after close, so a failed flush also returns an empty path.
    return f ? p : std::string();
}

std::string temp_dir::read(const std::string &name) const
{
    std::ifstream f(file(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> folder_entries(const std::string &folder)
{
    std::vector<std::string> out;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}
