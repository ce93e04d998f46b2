#include "fleet/output_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "fleet/fleet_messages.h"
#include "system/descriptor_io.h"
#include "system/files.h"

namespace nimbrel {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLockName = ".nimbrel-fleet.lock";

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
    const FileLock lock = lockFile(lockPath);
    if (lock.outcome == FileLock::Outcome::Failed) {
        complaint = failedWithError(path, lock.error);
        return false;
    }
    if (lock.outcome == FileLock::Outcome::InUse) {
        complaint = folderInUseMessage(path);
        return false;
    }
    folder.lock = lock.fd;
    return true;
}

void releaseOutputFolder(OutputFolder& folder) {
    if (folder.lock >= 0) {
        closeDescriptor(folder.lock);
        folder.lock = -1;
    }
}

std::string inFolder(const OutputFolder& folder, const std::string& name) {
    return folder.path + "/" + name;
}

bool readFileIfThere(const std::string& path, std::string& bytes, std::string& complaint) {
    const int fd = openForReading(path);
    if (fd < 0 && errno == ENOENT) {
        return true;
    }
    const bool read = fd >= 0 && readWhole(fd, bytes);
    if (!read) {
        complaint = cannotReadMessage(path, errno);
    }
    if (fd >= 0) {
        closeDescriptor(fd);
    }
    return read;
}

bool replaceFile(const std::string& path, const std::string& bytes, std::string& complaint) {
    int error = 0;
    const bool ok = replaceFileWhole(path, bytes, error);
    if (!ok) {
        complaint = cannotWriteMessage(path, std::strerror(error));
    }
    return ok;
}

}  // namespace nimbrel
