#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "system/exclusive_output.h"
#include "system/windows_errors.h"

namespace nimbrel {

namespace {

// A file's identity: the volume's serial number and the file's ID on it,
// the same through every name and every handle of the file.
struct FileIdentity {
    ULONGLONG volume = 0;
    unsigned char id[16] = {};
};

// The identity of a file on disk; false for a console, a pipe, the NUL
// device or a handle that does not answer: only files are compared, as
// devices are shared by design. The 128-bit ID of Windows 8 and later
// where the system has it, else the 64-bit file index.
bool diskFileIdentity(HANDLE handle, FileIdentity& identity) {
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
        ::GetFileType(handle) != FILE_TYPE_DISK) {
        return false;
    }
    FILE_ID_INFO info{};
    if (::GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info) != 0) {
        identity.volume = info.VolumeSerialNumber;
        std::memcpy(std::data(identity.id), &info.FileId, sizeof identity.id);
        return true;
    }
    BY_HANDLE_FILE_INFORMATION old{};
    if (::GetFileInformationByHandle(handle, &old) == 0) {
        return false;
    }
    identity.volume = old.dwVolumeSerialNumber;
    std::memcpy(std::data(identity.id), &old.nFileIndexLow, sizeof old.nFileIndexLow);
    std::memcpy(std::data(identity.id) + 4, &old.nFileIndexHigh, sizeof old.nFileIndexHigh);
    return true;
}

// A volume serial number of 0 is one the system does not know: Wine gives
// it for the handles a process inherits from its Linux parent. The file ID
// alone then tells.
bool sameFile(const FileIdentity& own, int other) {
    FileIdentity theirs;
    return other >= 0 &&
           diskFileIdentity(reinterpret_cast<HANDLE>(::_get_osfhandle(other)), theirs) &&
           (own.volume == theirs.volume || own.volume == 0 || theirs.volume == 0) &&
           std::memcmp(std::data(own.id), std::data(theirs.id), sizeof own.id) == 0;
}

// Takes the whole file for this handle alone, without waiting: a second run
// for the same node in the same folder meets the lock and would otherwise
// empty the file under the first one's rows. The file is opened sharing
// writes, so that an output of this very process that is the same file is
// found by its identity rather than refused as another run's. A file
// system without locks is used unlocked.
bool lockForThisRun(HANDLE handle) {
    OVERLAPPED whole{};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                     MAXDWORD, &whole) != 0) {
        return true;
    }
    const DWORD error = ::GetLastError();
    return error != ERROR_LOCK_VIOLATION && error != ERROR_SHARING_VIOLATION;
}

}  // namespace

// The Windows build surveys one node from the command line alone, whose
// outputs follow links as any program's do.
ExclusiveOutput openOutputExclusively(const char* path, std::span<const int> others, LinkRule) {
    using Outcome = ExclusiveOutput::Outcome;
    ExclusiveOutput result;
    // Opened without emptying it: a file that turns out to be another
    // output, or another run's, must keep its bytes.
    const HANDLE handle = ::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        result.error = errnoFromWindowsError(::GetLastError());
        return result;
    }
    result.outcome = Outcome::Opened;
    FileIdentity own;
    const bool onDisk = diskFileIdentity(handle, own);
    for (std::size_t i = 0; onDisk && i < others.size(); ++i) {
        if (sameFile(own, others[i])) {
            result.outcome = Outcome::SameFile;
            result.sharedWith = i;
            break;
        }
    }
    if (result.outcome == Outcome::Opened && onDisk && !lockForThisRun(handle)) {
        result.outcome = Outcome::InUse;
    }
    if (result.outcome == Outcome::Opened && onDisk && ::SetEndOfFile(handle) == 0) {
        result.outcome = Outcome::Failed;
        result.error = errnoFromWindowsError(::GetLastError());
    }
    int fd = -1;
    if (result.outcome == Outcome::Opened) {
        fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            result.outcome = Outcome::Failed;
            result.error = EMFILE;
        }
    }
    if (result.outcome != Outcome::Opened) {
        ::CloseHandle(handle);
        return result;
    }
    result.fd = fd;
    return result;
}

}  // namespace nimbrel
