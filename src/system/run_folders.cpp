/*
 * Lists a folder's entries, telling for each whether it is a folder, and renames entries. It also
 * swaps a symbolic link by making a scratch link beside it and renaming that over the old name, so
 * the name never goes missing.
 */
#include "system/run_folders.h"

#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace nimbrel {

int listFolder(const std::string& path, std::vector<FolderEntry>& entries) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) {
        return errno;
    }
    int error = 0;
    for (;;) {
        // readdir returns nullptr both at the end and on failure, so errno is cleared first and
        // only errno tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        const std::string name = std::data(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        std::string inside = path;
        inside += '/';
        inside += name;
        // isFolder uses lstat, so a link to a folder counts as not a folder.
        entries.push_back({name, isFolder(inside)});
    }
    ::closedir(folder);
    return error;
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int renameEntry(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int replaceLink(const std::string& target, const std::string& link) {
    // Only a link takes the place of a link: a file or folder of that name
    // is someone else's.
    struct stat there {};
    if (::lstat(link.c_str(), &there) == 0 && !S_ISLNK(there.st_mode)) {
        return S_ISDIR(there.st_mode) ? EISDIR : EEXIST;
    }
    const std::string scratch = link + ".new";
    // A scratch link left by a run that was killed here.
    (void)::unlink(scratch.c_str());
    if (::symlink(target.c_str(), scratch.c_str()) != 0) {
        return errno;
    }
    // On failure the scratch link is removed so that none is left behind.
    if (::rename(scratch.c_str(), link.c_str()) != 0) {
        const int error = errno;
        (void)::unlink(scratch.c_str());
        return error;
    }
    return 0;
}

}  // namespace nimbrel
