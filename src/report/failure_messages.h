// The messages that report a failed library call, and the one line that
// reports a console that could not be written.
#pragma once

#include <string>
#include <string_view>

#include "text/output.h"

namespace nimbrel {

/// The library call sites whose failure the run reports, each with its own message.
enum class LibraryFailure {
    SetUp,           ///< hvnSetUp
    SignOn,          ///< hvnInitEx
    FileSpaceQuery,  ///< the begin or a fetch of the file space query
    ObjectBegin,     ///< the begin of a backup or an archive query
    BackupFetch,     ///< a fetch of the backup query
    ArchiveFetch,    ///< a fetch of the archive query
    BackupEnd,       ///< the end of the backup query
    ArchiveEnd,      ///< the end of the archive query
    SignOff,         ///< hvnTerminate at the end of a run that went well so far
};

/// Prints the message of a failed call with the library's text for its return code.
void printLibraryFailure(Output& console, LibraryFailure failure, std::u16string_view rcText);

/// The same message as text, without its line end.
std::u16string libraryFailureText(LibraryFailure failure, std::u16string_view rcText);

/// Writes out the console; when it could not be written, says so in one line
/// on standard error, the channel that is left, and returns false.
bool finishConsole(Output& console);

/// Says on standard error, in one line "PROGRAM: REASON", why the process
/// cannot go on; allocates nothing, so that it serves when memory ran out.
void reportProgramFault(std::string_view program, std::string_view reason);

/// The name of a signal as the shell's kill -l spells it with its prefix
/// ("SIGINT"), or "signal N" for a number without one.
std::string signalName(int signal);

/// Says on standard error, in one line that begins with `program`, which
/// signal interrupted the run.
void reportInterruption(int signal, std::string_view program = "nimbrel");

}  // namespace nimbrel
