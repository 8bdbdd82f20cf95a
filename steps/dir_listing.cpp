#include "dir_listing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

void addRoots(std::vector<std::string>& roots)
{
    roots.clear();
    const char* profile = std::getenv("USERPROFILE");
    if (profile) roots.emplace_back(profile);
    const char* home = std::getenv("HOME");
    if (home && *home && std::strcmp(home, "/") != 0 && !(profile && std::strcmp(home, profile) == 0))
        roots.emplace_back(home);
    roots.emplace_back("/");
}

// An entry is a directory when it opens as one, with the flags opendir uses:
// a link to a directory counts as one, a directory that cannot be read does not.
bool opensAsDirectory(DIR* dir, const char* name)
{
    const int fd = openat(dirfd(dir), name, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}
}  // namespace

std::string currentDirectory()
{
    std::unique_ptr<char, decltype(&std::free)> buf(getcwd(nullptr, 0), &std::free);
    return buf ? std::string(buf.get()) : std::string();
}

void DirListing::refresh(const std::string& path)
{
    addRoots(roots);
    files.clear();
    dirs.clear();

    const std::string here = currentDirectory();
    if (here.size() < sizeof cwd)
        std::memcpy(cwd, here.c_str(), here.size() + 1);
    else
        cwd[0] = '\0';

    if (DirHandle dir{opendir(path.c_str())}) {
        while (const dirent* entry = readdir(dir.get())) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0) continue;
            // A regular file never opens as a directory.
            if (entry->d_type != DT_REG && opensAsDirectory(dir.get(), name)) {
                if (name[0] == '.' && std::strcmp(name, "..") != 0) continue;
                dirs.emplace_back(name);
            } else {
                files.emplace_back(name);
            }
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
}

void DirListing::changeDir(const std::string& path)
{
    if (chdir(path.c_str()) != 0) {
        // Left where it was; the listing shows the unchanged directory.
    }
    refresh(".");
}
