#include "fleet/output_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "fleet/fleet_messages.h"
#include "system/descriptor_io.h"

namespace nimbrel {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLockName = ".nimbrel-fleet.lock";
constexpr const char* kPartsFolder = ".nimbrel-fleet-parts";

}  // namespace

bool takeOutputFolder(const std::string& path, OutputFolder& folder, std::string& complaint) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) {
        complaint = failedWithReason(path, error.message());
        return false;
    }
    folder.path = path;
    // The lock lasts as long as the descriptor: until the process ends.
    const std::string lockPath = inFolder(folder, kLockName);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        complaint = failedWithError(path, errno);
        return false;
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0 && (errno == EAGAIN || errno == EACCES)) {
        complaint = folderInUseMessage(path);
        ::close(fd);
        return false;
    }
    const std::string parts = inFolder(folder, kPartsFolder);
    fs::remove_all(parts, error);
    if (!fs::create_directory(parts, error) || error) {
        complaint = failedWithReason(parts, error ? error.message() : "cannot be created");
        ::close(fd);
        return false;
    }
    folder.lock = fd;
    return true;
}

void releaseOutputFolder(OutputFolder& folder) {
    if (folder.lock >= 0) {
        ::close(folder.lock);
        folder.lock = -1;
    }
}

std::string inFolder(const OutputFolder& folder, const std::string& name) {
    return folder.path + "/" + name;
}

std::string partPath(std::size_t index) {
    return std::string(kPartsFolder) + "/" + std::to_string(index) + ".part";
}

bool readPart(const std::string& path, std::string& bytes, std::string& complaint) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        return true;
    }
    const bool read = fd >= 0 && readWhole(fd, bytes);
    if (!read) {
        complaint = cannotReadMessage(path, errno);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return read;
}

void removeParts(const OutputFolder& folder) {
    std::error_code ignored;
    fs::remove_all(inFolder(folder, kPartsFolder), ignored);
}

bool replaceFile(const std::string& path, const std::string& bytes, std::string& complaint) {
    const std::string scratch = path + ".new";
    const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = fd >= 0 && writeWhole(fd, bytes);
    int error = ok ? 0 : errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(scratch.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(scratch.c_str());
        complaint = cannotWriteMessage(path, std::strerror(error));
    }
    return ok;
}

}  // namespace nimbrel
