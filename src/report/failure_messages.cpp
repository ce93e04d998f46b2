#include "report/failure_messages.h"

#include <unistd.h>

#include <cstring>

#include <string>

#include "report/error_text.h"
#include "text/format.h"

namespace nimbrel {

namespace {

// The texts differ from site to site ("in" and "from", "Qobj" and "QObj")
// as administrators' scripts have long matched them; they stay as they are.
const char* messageOf(LibraryFailure failure) {
    switch (failure) {
        case LibraryFailure::SetUp:
            return "Error in hvnSetUp rcMsg=%ls\n";
        case LibraryFailure::SignOn:
            return "nimbrel error in hvnInitEx. rcMsg=%ls\n";
        case LibraryFailure::FileSpaceQuery:
            return "nimbrel error in hvnBeginQueryFS. rcMsg=%s\n";
        case LibraryFailure::ObjectBegin:
            return "nimbrel error in hvnBeginQuery. rcMsg=%s\n";
        case LibraryFailure::BackupFetch:
            return "nimbrel error in hvnGetNextQobj. rcMsg=%s\n";
        case LibraryFailure::ArchiveFetch:
            return "nimbrel error from hvnGetNextQObj. rcMsg=%s\n";
        case LibraryFailure::BackupEnd:
            return "nimbrel error in hvnEndQuery. rcMsg=%s\n";
        case LibraryFailure::ArchiveEnd:
            return "nimbrel error from hvnEndQuery. rcMsg=%s\n";
        case LibraryFailure::SignOff:
            return "nimbrel error from hvnTerminate. rcMsg=%s\n";
    }
    return "nimbrel error. rcMsg=%s\n";
}

}  // namespace

void printLibraryFailure(Output& console, LibraryFailure failure, std::u16string_view rcText) {
    printFormat(console, messageOf(failure), {rcText});
}

std::u16string libraryFailureText(LibraryFailure failure, std::u16string_view rcText) {
    std::u16string text = formatWide(messageOf(failure), {rcText});
    text.pop_back();  // the line end
    return text;
}

bool finishConsole(Output& console) {
    if (flushOutput(console)) {
        return true;
    }
    // Standard output is the broken channel, so this one line goes to standard error.
    char buffer[256];
    std::string line = "nimbrel: cannot write to standard output: ";
    line += platformErrorText(console.error, std::data(buffer), sizeof buffer);
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;  // nowhere left to report a failure of this one
    return false;
}

std::string signalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation != nullptr ? "SIG" + std::string(abbreviation)
                                   : "signal " + std::to_string(signal);
}

void reportInterruption(int signal, std::string_view program) {
    const std::string line = std::string(program) + ": interrupted by " + signalName(signal) + "\n";
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;  // the status tells it all the same
}

}  // namespace nimbrel
