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
constexpr const char* kPartsFolder = ".nimbrel-fleet-parts";

}  // namespace

bool takeOutputFolder(const std::string& path, OutputFolder& folder, std::string& complaint) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) {
        complaint = outputFolderMessage(path, error.message());
        return false;
    }
    folder.path = path;
    // The lock lasts as long as the descriptor: until the process ends.
    const std::string lockPath = inFolder(folder, kLockName);
    const FileLock lock = lockFile(lockPath);
    if (lock.outcome == FileLock::Outcome::Failed) {
        complaint = outputFolderMessage(path, std::strerror(lock.error));
        return false;
    }
    if (lock.outcome == FileLock::Outcome::InUse) {
        complaint = folderInUseMessage(path);
        return false;
    }
    const int fd = lock.fd;
    const std::string parts = inFolder(folder, kPartsFolder);
    fs::remove_all(parts, error);
    if (!fs::create_directory(parts, error) || error) {
        complaint = failedWithReason(parts, error ? error.message() : "cannot be created");
        closeDescriptor(fd);
        return false;
    }
    folder.lock = fd;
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

std::string partPath(std::size_t index) {
    return std::string(kPartsFolder) + "/" + std::to_string(index) + ".part";
}

bool readPart(const std::string& path, std::string& bytes, std::string& complaint) {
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

void removeParts(const OutputFolder& folder) {
    std::error_code ignored;
    fs::remove_all(inFolder(folder, kPartsFolder), ignored);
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
