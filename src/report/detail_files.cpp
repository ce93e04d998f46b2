#include "report/detail_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "report/error_text.h"
#include "text/format.h"
#include "text/wide_text.h"

namespace nimbrel {

namespace {

constexpr std::string_view kBackupHeader =
    "FILE SPACE NAME\tHL NAME\tLL NAME\tOBJECT ID (HIGH)\tOBJECT ID (LOW)\tENCRYPTION TYPE\t"
    "COMPRESSED\tSIZE ESTIMATE (HIGH)\tSIZE ESTIMATE (LOW)\tSTATE\n";
constexpr std::string_view kArchiveHeader =
    "FILE SPACE NAME\tHL NAME\tLL NAME\tOBJECT ID (HIGH)\tOBJECT ID (LOW)\tENCRYPTION TYPE\t"
    "COMPRESSED\tSIZE ESTIMATE (HIGH)\tSIZE ESTIMATE (LOW)\n";

std::u16string_view pathOf(const DetailFile& file) {
    return wideView(std::data(file.path), kDetailPathChars);
}

void namePath(DetailFile& file, std::u16string_view prefix, std::u16string_view nodename) {
    std::u16string_view parts[3] = {prefix, nodename, u".txt"};
    std::size_t length = 0;
    for (std::u16string_view part : parts) {
        for (char16_t ch : part) {
            if (length + 1 < kDetailPathChars) {
                file.path[length++] = ch;
            }
        }
    }
    file.path[length] = u'\0';
}

// The name as the file system sees it: one byte per character, as the node
// name came in on the command line.
void pathBytes(const DetailFile& file, char* bytes) {
    std::size_t i = 0;
    for (; file.path[i] != u'\0'; ++i) {
        bytes[i] = static_cast<char>(file.path[i]);
    }
    bytes[i] = '\0';
}

// The reason without the line end it carries on the console.
std::string_view withoutLineEnd(std::string_view reason) {
    return reason.substr(0, reason.find('\n'));
}

void reportOpenFailure(DetailFile& file, std::string_view reason, Output& console) {
    printFormat(console, "ERROR: Unable to open file %s for output, %S\n", {pathOf(file), reason});
    file.openFailed = true;
    file.problem = formatWide("ERROR: Unable to open file %s for output, %S",
                              {pathOf(file), withoutLineEnd(reason)});
}

// Whether the file described by `info` is the file that the open descriptor
// `other` writes to. Regular files, FIFOs and sockets are compared: bytes
// of two outputs would mix in any of them. Character devices (/dev/null, a
// terminal) are shared by design and stay allowed.
bool sameFile(const struct stat& info, int other) {
    struct stat otherInfo {};
    const bool comparable =
        S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
    return comparable && other >= 0 && ::fstat(other, &otherInfo) == 0 &&
           info.st_dev == otherInfo.st_dev && info.st_ino == otherInfo.st_ino;
}

// Why a file just opened must not be used, or empty when it may: two outputs
// in one file would write over each other, and the run would end as if both
// were complete. The console is compared by its own descriptor: standard
// output for the program, the node's report file in a fleet run, where
// the report stands for standard output.
std::string_view sharedWith(const struct stat& info, const Output& console,
                            const DetailFile* other) {
    if (sameFile(info, console.fd)) {
        return "Same file as standard output\n";
    }
    if (sameFile(info, STDERR_FILENO)) {
        return "Same file as standard error\n";
    }
    if (other != nullptr && other->open && sameFile(info, other->out.fd)) {
        return "Same file as the backup detail file\n";
    }
    return {};
}

// Takes the file for this run alone, without waiting: a second run for the
// same node in the same folder would empty it under the first one's rows.
// The lock lasts until the descriptor is closed. A file system without
// locks is used unlocked, as before locks were taken at all.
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
bool readyForRows(int fd, const struct stat& info) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return false;
    }
    return !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) == 0;
}

// Opens the file without emptying it and without waiting: a FIFO that
// nobody reads would otherwise hold the run, and the server session with
// it, for ever (it is refused with "No such device or address"), and a file
// that turns out to be another output, or another run's, must not be
// emptied. The file is emptied once it is known to be this run's own.
int openForRows(DetailFile& file, const char* path, const DetailFile* other, Output& console) {
    char buffer[256];
    int fd = ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Taken at once, before anything else can change errno.
        int error = errno;
        reportOpenFailure(file, openErrorText(error, std::data(buffer), sizeof buffer), console);
        return -1;
    }
    struct stat info {};
    std::string_view refusal;
    bool failed = ::fstat(fd, &info) != 0;
    if (!failed) {
        refusal = sharedWith(info, console, other);
    }
    if (!failed && refusal.empty() && !lockForThisRun(fd, info)) {
        refusal = "In use by another run\n";
    }
    if (!failed && refusal.empty()) {
        failed = !readyForRows(fd, info);
    }
    if (failed) {
        refusal = openErrorText(errno, std::data(buffer), sizeof buffer);
    }
    if (!refusal.empty()) {
        ::close(fd);
        reportOpenFailure(file, refusal, console);
        return -1;
    }
    return fd;
}

void openDetailFile(DetailFile& file, std::u16string_view prefix, std::u16string_view nodename,
                    std::string_view header, const DetailFile* other, Output& console) {
    namePath(file, prefix, nodename);
    char bytes[kDetailPathChars];
    pathBytes(file, std::data(bytes));
    int fd = openForRows(file, std::data(bytes), other, console);
    if (fd < 0) {
        return;
    }
    openOutput(file.out, fd);
    file.open = true;
    putNarrow(file.out, header);
}

void closeDetailFile(DetailFile& file) {
    if (file.open) {
        closeOutput(file.out);
        file.open = false;
    }
}

void reportWriteFailure(DetailFile& file, Output& console) {
    if (file.out.error == 0) {
        return;
    }
    char buffer[256];
    const std::string_view reason =
        platformErrorText(file.out.error, std::data(buffer), sizeof buffer);
    printFormat(console, "ERROR: Unable to write file %s, %S\n", {pathOf(file), reason});
    file.problem =
        formatWide("ERROR: Unable to write file %s, %S", {pathOf(file), withoutLineEnd(reason)});
}

}  // namespace

void openDetailFiles(DetailFiles& files, std::u16string_view nodename, Output& console) {
    openDetailFile(files.backup, u"nimbrel_bkup_detail_", nodename, kBackupHeader, nullptr,
                   console);
    openDetailFile(files.archive, u"nimbrel_arch_detail_", nodename, kArchiveHeader, &files.backup,
                   console);
}

void printClosingSummary(DetailFiles& files, Output& console) {
    putNarrow(console, "\n\n");
    printFormat(console, "Detailed backup object information written to:  %s\n",
                {pathOf(files.backup)});
    printFormat(console, "Detailed archive object information written to: %s\n",
                {pathOf(files.archive)});
    closeDetailFile(files.backup);
    closeDetailFile(files.archive);
    // A full disk must not pass for a complete report.
    reportWriteFailure(files.backup, console);
    reportWriteFailure(files.archive, console);
}

bool detailFilesFailed(const DetailFiles& files) {
    return files.backup.openFailed || files.archive.openFailed || files.backup.out.error != 0 ||
           files.archive.out.error != 0;
}

std::u16string_view detailFilesProblem(const DetailFiles& files) {
    return files.backup.problem.empty() ? files.archive.problem : files.backup.problem;
}

}  // namespace nimbrel
