#include "system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
    if (fd >= 0 && writeWhole(fd, bytes)) {
        error = 0;
        return fd;
    }
    error = errno;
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

bool changeDirectory(const std::string& path) {
    return ::chdir(path.c_str()) == 0;
}

}  // namespace nimbrel
