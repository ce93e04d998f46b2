// Files and folders of the fleet: the output folder made and taken, a file
// read back, the summaries put in place whole, the node list opened.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbrel {

/// How taking a folder's lock file ended.
struct FileLock {
    enum class Outcome {
        Taken,   ///< `fd` holds the lock until it is closed
        InUse,   ///< another run holds a lock on the file, even a shared one
        Failed,  ///< a call failed: `error` holds its errno
    };
    Outcome outcome = Outcome::Failed;
    int fd = -1;
    int error = 0;
};

/// Opens `path`, creating it empty when missing but never through a
/// symbolic link (ELOOP), and locks it whole for writing without waiting; the lock belongs to the
/// open description, so it lasts until the descriptor is closed, whichever process closes it.
FileLock lockFile(const std::string& path);

/// A descriptor just opened, or the error number why there is none.
struct OpenedFile {
    int fd = -1;
    int error = 0;  ///< 0 when `fd` is open
};

/// Opens `path` for reading.
OpenedFile openForReading(const std::string& path);

/// How reading a file whole ended.
struct FileRead {
    int error = 0;           ///< errno of the call that failed, 0 when none did
    bool wrongKind = false;  ///< not a regular file (a FIFO, a device, a folder)
    bool tooLarge = false;   ///< more bytes than the caller takes
};

/// Appends to `bytes` what the regular file `path` holds, when that is at
/// most `maxBytes`. The file is opened without waiting and looked at before
/// anything is read, so a FIFO without a writer holds no one and a device
/// such as /dev/zero is not read at all; a file that grows past the bound
/// while it is read is refused too. A file refused or not read leaves
/// `bytes` as they were.
FileRead readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes);
/// A file opened to read a secret from, and what it is.
struct SecretFile {
    int fd = -1;           ///< open when `error` is 0 and the file is regular
    int error = 0;         ///< errno of the call that failed, 0 when none did
    bool regular = false;  ///< a regular file (after a symbolic link)
    unsigned mode = 0;     ///< its permission bits (07777)
    /// Group or others may read or write it.
    bool openToOthers = false;
};

/// Opens `path` for reading without waiting (a FIFO with no writer does not
/// hold the caller, and no terminal becomes the process's) and says what it
/// is; a file that is not regular is closed again at once.
SecretFile openSecretFile(const std::string& path);

/// Makes the folder `path` and those above it that are missing, as
/// `mkdir -p` does; a folder that is there already is no failure. Returns
/// 0, or the error number of the call that failed (ENOTDIR where a file
/// stands in the way).
int makeFolders(const std::string& path);

/// Makes the folder `path`, which must not be there yet: 0, or the error
/// number why not.
int makeFolder(const std::string& path);

/// Removes `path` and, for a folder, everything in it, without following
/// a symbolic link; what is not there is no failure. Returns 0, or the
/// error number of the first removal that failed. When `stop` is given and
/// answers true before an entry, the removal ends there with EINTR, what
/// is left of the tree left as it is.
int removeTree(const std::string& path, bool (*stop)() = nullptr);

/// How removing a file that a run wrote ended.
enum class Removal {
    Removed,     ///< it was a regular file, and is gone
    NotThere,    ///< nothing of that name
    NotRegular,  ///< something else stands there (a FIFO, a device, a link, a folder): left
    Failed,      ///< a regular file that could not be removed: see the error number
};

/// Removes `path` when it is a regular file itself, never a link to one;
/// `error` holds the error number when that fails.
Removal removeRegularFile(const std::string& path, int& error);

/// Whether `path` is a regular file itself, not a link to one.
bool isRegularFile(const std::string& path);

/// Writes `bytes` to `path` + ".new" and renames it over `path` once it is
/// whole, so that a reader never meets half a file; false with `error`
/// set, and nothing left behind, when it cannot. The ".new" file is
/// created afresh, never opened through a symbolic link: whatever has its
/// name already (a file a killed run left, a link someone put there) is
/// removed first, itself and not what it points at.
bool replaceFileWhole(const std::string& path, std::string_view bytes, int& error);

/// The same, durably: the file's bytes and then its name in the folder
/// reach the disk before it returns; and the file stays open for more at
/// its end: each write on the descriptor returned lands after every one
/// before it. -1 with `error` set, and nothing left behind, when it
/// cannot.
int replaceFileKeepOpen(const std::string& path, std::string_view bytes, int& error);

/// How opening a report file ended.
struct ReportOutput {
    int fd = -1;             ///< the file's, when it could be taken
    int error = 0;           ///< errno of the call that failed, 0 when none did
    bool wrongKind = false;  ///< neither a regular file nor a character device
    bool link = false;       ///< a symbolic link to something else than a character device
};

/// Opens `path` for writing, creating it, without waiting: a FIFO nobody
/// reads is refused (ENXIO) instead of holding the caller. Only a regular
/// file or a character device (/dev/null) is taken, made to block again
/// and, for a regular file, emptied once it is known to be one. A symbolic
/// link is followed only to a character device: one that leads to a file
/// outside, or nowhere, is refused before anything is written or created
/// through it.
ReportOutput openReportOutput(const std::string& path);

/// Makes `path` the working directory: 0, or the error number why not.
int changeDirectory(const std::string& path);

}  // namespace nimbrel
