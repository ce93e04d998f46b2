#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "system/exclusive_output.h"
#include "system/windows_errors.h"

namespace nimbrel {

namespace {

// A file's identity: the volume's serial number and the file's index on it,
// the same through every name and every handle of the file.
struct FileIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
};

// The identity of a file on disk; false for a console, a pipe, the NUL
// device or a handle that does not answer: only files are compared, as
// devices are shared by design.
bool diskFileIdentity(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
        ::GetFileType(handle) != FILE_TYPE_DISK ||
        ::GetFileInformationByHandle(handle, &info) == 0) {
        return false;
    }
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

bool sameFile(const FileIdentity& own, int other) {
    FileIdentity theirs;
    return other >= 0 &&
           diskFileIdentity(reinterpret_cast<HANDLE>(::_get_osfhandle(other)), theirs) &&
           own.volume == theirs.volume && own.indexHigh == theirs.indexHigh &&
           own.indexLow == theirs.indexLow;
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

ExclusiveOutput openOutputExclusively(const char* path, std::span<const int> others) {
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
