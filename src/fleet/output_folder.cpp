#include "fleet/output_folder.h"

#include <cerrno>
#include <cstring>

#include "fleet/fleet_messages.h"
#include "system/descriptor_io.h"
#include "system/files.h"

namespace nimbrel {

namespace {

constexpr const char* kLockName = ".nimbrel-fleet.lock";
constexpr const char* kPartsFolder = ".nimbrel-fleet-parts";

}  // namespace

bool takeOutputFolder(const std::string& path, OutputFolder& folder, std::string& complaint) {
    if (const int error = makeFolders(path); error != 0) {
        complaint = outputFolderMessage(path, std::strerror(error));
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
    (void)removeTree(parts);
    if (const int error = makeFolder(parts); error != 0) {
        complaint = failedWithError(parts, error);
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
    const OpenedFile part = openForReading(path);
    if (part.error == ENOENT) {
        return true;
    }
    const int error = part.error != 0 ? part.error : readAll(part.fd, bytes);
    if (error != 0) {
        complaint = cannotReadMessage(path, error);
    }
    if (part.fd >= 0) {
        closeDescriptor(part.fd);
    }
    return error == 0;
}

void removeParts(const OutputFolder& folder) {
    (void)removeTree(inFolder(folder, kPartsFolder));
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
