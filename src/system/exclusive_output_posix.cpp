#include "system/exclusive_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace nimbrel {

namespace {

// Whether the file described by `info` is the file that the open descriptor
// `other` writes to. Regular files, FIFOs and sockets are compared: bytes
// of two outputs would mix in any of them.
bool sameFile(const struct stat& info, int other) {
    struct stat otherInfo {};
    const bool comparable =
        S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
    return comparable && other >= 0 && ::fstat(other, &otherInfo) == 0 &&
           info.st_dev == otherInfo.st_dev && info.st_ino == otherInfo.st_ino;
}

// Takes the file for this open description alone, without waiting: a second
// run for the same node in the same folder would empty it under the first
// one's rows. A file system without locks is used unlocked.
bool lockForThisRun(int fd, const struct stat& info) {
    if (!S_ISREG(info.st_mode)) {
        return true;
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) {
        return true;
    }
    return errno != EAGAIN && errno != EACCES;
}

// Makes a descriptor opened with O_NONBLOCK block again and empties a regular
// file; false with errno set when either fails.
bool readyForWriting(int fd, const struct stat& info) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return false;
    }
    return !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) == 0;
}

}  // namespace

int openOutputName(const char* path, int flags, LinkRule links, bool& link) {
    link = false;
    if (links == LinkRule::Follow) {
        return ::open(path, flags | O_CREAT, 0666);
    }
    const int fd = ::open(path, flags | O_CREAT | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != ELOOP) {
        return fd;
    }
    // The name is a symbolic link. Opened again where it leads, without
    // creating anything there: only a character device is taken, which
    // holds no bytes that writing through the link could overwrite.
    link = true;
    const int through = ::open(path, flags | O_NOCTTY);
    struct stat info {};
    if (through >= 0 && ::fstat(through, &info) == 0 && S_ISCHR(info.st_mode)) {
        link = false;
        return through;
    }
    if (through >= 0) {
        ::close(through);
    }
    errno = ELOOP;
    return -1;
}

ExclusiveOutput openOutputExclusively(const char* path, std::span<const int> others,
                                      LinkRule links) {
    using Outcome = ExclusiveOutput::Outcome;
    ExclusiveOutput result;
    bool link = false;
    const int fd = openOutputName(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC, links, link);
    if (fd < 0) {
        result.error = errno;
        result.outcome = link ? Outcome::Link : Outcome::Failed;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = errno;
    } else {
        result.outcome = Outcome::Opened;
        for (std::size_t i = 0; i < others.size(); ++i) {
            if (sameFile(info, others[i])) {
                result.outcome = Outcome::SameFile;
                result.sharedWith = i;
                break;
            }
        }
        if (result.outcome == Outcome::Opened && !lockForThisRun(fd, info)) {
            result.outcome = Outcome::InUse;
        }
        if (result.outcome == Outcome::Opened && !readyForWriting(fd, info)) {
            result.outcome = Outcome::Failed;
            result.error = errno;
        }
    }
    if (result.outcome != Outcome::Opened) {
        ::close(fd);
        return result;
    }
    result.fd = fd;
    return result;
}

}  // namespace nimbrel
