#include "system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "system/descriptor_io.h"

namespace nimbrel {

FileLock lockFile(const std::string& path) {
    FileLock lock;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        lock.error = errno;
        return lock;
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0 && (errno == EAGAIN || errno == EACCES)) {
        lock.outcome = FileLock::Outcome::InUse;
        ::close(fd);
        return lock;
    }
    // A file system without locks is used unlocked, as the detail files are.
    lock.outcome = FileLock::Outcome::Taken;
    lock.fd = fd;
    return lock;
}

OpenedFile openForReading(const std::string& path) {
    OpenedFile opened;
    opened.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    opened.error = opened.fd < 0 ? errno : 0;
    return opened;
}

SecretFile openSecretFile(const std::string& path) {
    SecretFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        file.error = errno;
        ::close(fd);
        return file;
    }
    file.regular = S_ISREG(info.st_mode);
    file.mode = static_cast<unsigned>(info.st_mode & 07777);
    file.openToOthers = (info.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0;
    if (!file.regular) {
        ::close(fd);
        return file;
    }
    file.fd = fd;
    return file;
}

namespace {

// 0 when `path` is a folder (after a symbolic link), ENOTDIR when it is
// something else, the error number of the look otherwise.
int folderThere(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno;
    }
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

int makeFolders(const std::string& path) {
    if (path.empty()) {
        return ENOENT;
    }
    // Each folder from the top down: a part that is there already, as a
    // folder, is passed.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0777) != 0) {
            const int error = errno;
            if (error != EEXIST) {
                return error;
            }
            if (const int there = folderThere(part); there != 0) {
                return there;
            }
        }
        if (end == std::string::npos) {
            return 0;
        }
    }
}

int makeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int removeTree(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (!S_ISDIR(info.st_mode)) {
        return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), ::closedir);
    if (!folder) {
        return errno;
    }
    int first = 0;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string_view name(std::data(entry->d_name));
        if (name == "." || name == "..") {
            continue;
        }
        std::string inside = path;
        inside += '/';
        inside += name;
        if (const int error = removeTree(inside); error != 0 && first == 0) {
            first = error;
        }
    }
    if (::rmdir(path.c_str()) != 0 && first == 0) {
        first = errno;
    }
    return first;
}

bool removeFileIfThere(const std::string& path, int& error) {
    error = ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    return error == 0;
}

namespace {

// Creates or empties `scratch` and writes `bytes` to it; its descriptor,
// or -1 with `error` set and nothing left behind.
int writeScratch(const std::string& scratch, std::string_view bytes, int extraFlags, int& error) {
    const int fd =
        ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | extraFlags, 0666);
    error = fd < 0 ? errno : writeAll(fd, bytes);
    if (error == 0) {
        return fd;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    ::unlink(scratch.c_str());
    return -1;
}

// Puts `scratch` in place of `path`; false with `error` set, and the
// scratch file gone, when it cannot.
bool putInPlace(const std::string& scratch, const std::string& path, int& error) {
    if (::rename(scratch.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(scratch.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool replaceFileWhole(const std::string& path, std::string_view bytes, int& error) {
    const std::string scratch = path + ".new";
    const int fd = writeScratch(scratch, bytes, 0, error);
    if (fd < 0) {
        return false;
    }
    // A file system that reports a failed write only at close: the file
    // is not put in place.
    if (::close(fd) != 0) {
        error = errno;
        ::unlink(scratch.c_str());
        return false;
    }
    return putInPlace(scratch, path, error);
}

int replaceFileKeepOpen(const std::string& path, std::string_view bytes, int& error) {
    const std::string scratch = path + ".new";
    const int fd = writeScratch(scratch, bytes, O_APPEND, error);
    if (fd >= 0 && !putInPlace(scratch, path, error)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ReportOutput openReportOutput(const std::string& path) {
    ReportOutput report;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        report.error = errno;
        return report;
    }
    struct stat info {};
    int flags = 0;
    bool failed = ::fstat(fd, &info) != 0 || (flags = ::fcntl(fd, F_GETFL)) < 0;
    if (!failed && !S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) {
        report.wrongKind = true;
    } else if (!failed) {
        failed = ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
                 (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0);
    }
    if (failed) {
        report.error = errno;
    }
    if (failed || report.wrongKind) {
        ::close(fd);
        return report;
    }
    report.fd = fd;
    return report;
}

int changeDirectory(const std::string& path) {
    return ::chdir(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace nimbrel
