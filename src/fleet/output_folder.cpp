#include "fleet/output_folder.h"

#include <cerrno>
#include <cstring>

#include "fleet/fleet_messages.h"
#include "system/descriptor_io.h"
#include "system/files.h"

namespace nimbrel {

namespace {

constexpr const char* kLockName = ".nimbrel-fleet.lock";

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
    folder.lock = lock.fd;
    // The folder of parts that an earlier version of the fleet kept here
    // while its nodes ran: its own, and of no use to anyone now.
    (void)removeTree(inFolder(folder, ".nimbrel-fleet-parts"));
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
    const FileRead read = readRegularFile(path, kLargestFileRead, bytes);
    if (read.error == ENOENT) {
        return true;
    }
    if (read.error != 0 || read.wrongKind || read.tooLarge) {
        complaint = cannotReadMessage(path, fileReadReason(read, kLargestFileRead));
        return false;
    }
    return true;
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
