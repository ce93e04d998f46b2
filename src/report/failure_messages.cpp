#include "report/failure_messages.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include <string>

#include "report/error_text.h"
#include "system/descriptor_io.h"
#include "system/signals.h"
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
    writeToStandardError(line);
    return false;
}

void reportProgramFault(std::string_view program, std::string_view reason) {
    // Assembled in place, without allocating: the fault may be that there is
    // no memory left to allocate.
    char line[512];
    std::size_t used = 0;
    for (std::string_view part : {program, std::string_view(": "), reason}) {
        const std::size_t room = sizeof line - 1 - used;
        const std::size_t taken = std::min(part.size(), room);
        std::memcpy(std::data(line) + used, part.data(), taken);
        used += taken;
    }
    line[used++] = '\n';
    writeToStandardError(std::string_view(std::data(line), used));
}

std::string signalName(int signal) {
    const char* abbreviation = signalAbbreviation(signal);
    return abbreviation != nullptr ? "SIG" + std::string(abbreviation)
                                   : "signal " + std::to_string(signal);
}

void reportInterruption(int signal, std::string_view program) {
    const std::string line = std::string(program) + ": interrupted by " + signalName(signal) + "\n";
    // A failure goes unreported: the status tells it all the same.
    writeToStandardError(line);
}

}  // namespace nimbrel
