#include "system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "system/descriptor_io.h"
#include "system/exclusive_output.h"

namespace nimbrel {

FileLock lockFile(const std::string& path) {
    FileLock lock;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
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

namespace {

// Opens `path` for reading without waiting (a FIFO would hold the open until
// a writer came, and no terminal becomes the process's) and looks at what
// it is; -1 with `error` set when either call fails, the file closed again.
int openAndLook(const std::string& path, struct stat& info, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::fstat(fd, &info) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

FileRead readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    FileRead read;
    struct stat info {};
    const int fd = openAndLook(path, info, read.error);
    if (fd < 0) {
        return read;
    }
    if (!S_ISREG(info.st_mode)) {
        read.wrongKind = true;
    } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        read.tooLarge = true;
    }
    const std::size_t before = bytes.size();
    // One byte past the bound tells a file that grew while it was read.
    for (std::size_t room = maxBytes + 1; read.error == 0 && !read.wrongKind && !read.tooLarge;) {
        char chunk[65536];
        const ReadPiece piece = readSome(fd, std::data(chunk), std::min(sizeof chunk, room));
        read.error = piece.error;
        if (piece.error != 0 || piece.size == 0) {
            break;
        }
        bytes.append(std::data(chunk), piece.size);
        room -= piece.size;
        read.tooLarge = room == 0;
    }
    ::close(fd);
    if (read.error != 0 || read.tooLarge || read.wrongKind) {
        bytes.resize(before);
    }
    return read;
}

SecretFile openSecretFile(const std::string& path) {
    SecretFile file;
    struct stat info {};
    const int fd = openAndLook(path, info, file.error);
    if (fd < 0) {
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

int removeTree(const std::string& path, bool (*stop)()) {
    if (stop != nullptr && stop()) {
        return EINTR;
    }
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
        if (const int error = removeTree(inside, stop); error != 0 && first == 0) {
            first = error;
        }
        if (first == EINTR) {
            return first;
        }
    }
    if (::rmdir(path.c_str()) != 0 && first == 0) {
        first = errno;
    }
    return first;
}

Removal removeRegularFile(const std::string& path, int& error) {
    error = 0;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        error = errno;
        return error == ENOENT ? Removal::NotThere : Removal::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        return Removal::NotRegular;
    }
    if (::unlink(path.c_str()) != 0) {
        error = errno;
        return error == ENOENT ? Removal::NotThere : Removal::Failed;
    }
    return Removal::Removed;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

// Creates `scratch` anew, without following a link: a name that is taken
// already is given up first (the name, not what a link points at), and
// should it be taken again in between, the open fails rather than follow.
int createScratch(const std::string& scratch, int extraFlags) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | extraFlags;
    const int fd = ::open(scratch.c_str(), flags, 0666);
    if (fd >= 0 || errno != EEXIST) {
        return fd;
    }
    if (::unlink(scratch.c_str()) != 0 && errno != ENOENT) {
        return -1;
    }
    return ::open(scratch.c_str(), flags, 0666);
}

// Creates `scratch` and writes `bytes` to it; its descriptor, or -1 with
// `error` set and nothing of this run's left behind.
int writeScratch(const std::string& scratch, std::string_view bytes, int extraFlags, int& error) {
    const int fd = createScratch(scratch, extraFlags);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    error = writeAll(fd, bytes);
    if (error == 0) {
        return fd;
    }
    ::close(fd);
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

namespace {

// Makes the entries of the folder that holds `path` durable: 0, or the
// error number why not.
int syncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    // A file system that cannot sync a folder (EINVAL) keeps no more.
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

}  // namespace

int replaceFileKeepOpen(const std::string& path, std::string_view bytes, int& error) {
    const std::string scratch = path + ".new";
    int fd = writeScratch(scratch, bytes, O_APPEND, error);
    if (fd >= 0 && ::fsync(fd) != 0) {
        error = errno;
        ::close(fd);
        ::unlink(scratch.c_str());
        return -1;
    }
    if (fd >= 0 && !putInPlace(scratch, path, error)) {
        ::close(fd);
        return -1;
    }
    // In place: a failure to make the name durable is said, and the file,
    // whole, is left where it is.
    if (fd >= 0 && (error = syncFolderOf(path)) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

ReportOutput openReportOutput(const std::string& path) {
    ReportOutput report;
    const int fd = openOutputName(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                                  LinkRule::DevicesOnly, report.link);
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
