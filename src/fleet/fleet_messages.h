// The fleet's own texts: help, version, and the one-line messages it writes
// on standard error or into the node summary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/library_version.h"
#include "system/files.h"

namespace nimbrel {

/// The help text (--help), with its line ends.
std::string_view fleetHelpText();

/// The program's version, as --version and the run's document give it.
inline constexpr std::string_view kFleetVersion = "1.0.0";

/// The version text (--version), with its line end.
std::string_view fleetVersionText();

/// Why the library cannot serve the fleet: older than `least`, when
/// `tooOld`, or below the level of the multithreaded API.
std::string fleetLibraryRefusal(const LibraryVersion& version, const LibraryVersion& least,
                                bool tooOld);

// The command line.

/// --jobs with a value that is no number of jobs, whose most is `maxJobs`.
std::string invalidJobsMessage(std::string_view given, unsigned maxJobs);
/// --timeout with a value that is no time limit.
std::string invalidTimeoutMessage(std::string_view given);
/// --output-dir with an empty value.
std::string emptyOutputFolderMessage();
/// --compare with an empty folder name.
std::string emptyBaselineFolderMessage();
/// --runs with an empty value.
std::string emptyRunsRootMessage();
/// --keep with a value that is not a number of runs.
std::string invalidKeepMessage(std::string_view given, unsigned most);
/// --runs with `option`, whose work it does itself.
std::string runsRootConflictMessage(std::string_view option);
/// --keep without --runs.
std::string keepWithoutRunsMessage();
/// The runs root's history that is not one: left as it is.
std::string notAHistoryMessage(std::string_view path);
/// A complete run's folder beyond --keep that could not be removed.
std::string cannotRemoveRunMessage(std::string_view path, int error);
/// An option given without the value it requires.
std::string missingOptionValueMessage(std::string_view option);
/// An unknown short option.
std::string invalidShortOptionMessage(char option);
/// An unknown long option.
std::string unrecognizedOptionMessage(std::string_view option);
/// A long option abbreviated so that more than one option begins with it,
/// and those options, written in full.
std::string ambiguousOptionMessage(std::string_view option,
                                   const std::vector<std::string>& possibilities);
/// A long option, written in full, given a value it does not take.
std::string optionWithoutValueMessage(std::string_view option);
/// Fewer operands than ADMINID and FSPATTERN; `given` is how many came.
std::string missingOperandMessage(int given);
/// An operand past NODEFILE.
std::string extraOperandMessage(std::string_view operand);
/// An admin ID longer than the program accepts.
std::string adminIdTooLongMessage();
/// A file space pattern longer than the program accepts.
std::string fileSpacePatternTooLongMessage();

// The node list and the password.

/// A node name longer than the program accepts.
std::string nodeNameTooLongMessage();
/// A node name with a NUL byte in it.
std::string nodeNameWithNulMessage();
/// A node name given twice, first on line `firstLine`.
std::string nodeNameRepeatedMessage(std::size_t firstLine);
/// A node name that the outputs write as `written` (UTF-8), as they write
/// the other spelling given on line `firstLine`.
std::string nodeNameWrittenAlikeMessage(std::size_t firstLine, std::string_view written);
/// `why` a node list named `source` is refused, at line `line`.
std::string nodeListLineMessage(std::string_view source, std::size_t line, std::string_view why);
/// A node list without a node name.
std::string emptyNodeListMessage(std::string_view source);
/// No password: none in the environment variable `variable` and no
/// terminal to ask on; `mayPrompt` is false when standard input is the
/// node list.
std::string noPasswordMessage(std::string_view variable, bool mayPrompt);
/// The terminal was asked for the password and gave none.
std::string noPasswordFromTerminalMessage();
/// An empty password, which no server takes: from the environment variable
/// `variable`, or typed at the prompt when `fromTerminal`.
std::string emptyPasswordMessage(std::string_view variable, bool fromTerminal);
/// A password longer than the program accepts.
/// The process could not be kept out of core files, with error number
/// `error`: the run does not take the password.
std::string coreFilesNotKeptMessage(int error);
/// --password-file was given an empty name.
std::string emptyPasswordFileNameMessage();
/// --metrics was given an empty name.
std::string emptyMetricsFileNameMessage();
/// The password file `path` could not be opened or read, with error
/// number `error`.
std::string passwordFileUnreadableMessage(std::string_view path, int error);
/// The password file `path` is no regular file.
std::string passwordFileNotRegularMessage(std::string_view path);
/// Group or others may read or write the password file `path`, whose
/// permission bits are `mode`.
std::string passwordFileOpenToOthersMessage(std::string_view path, unsigned mode);
/// The first line of the password file `path` is empty.
std::string emptyPasswordFileMessage(std::string_view path);
std::string passwordTooLongMessage();
/// The first line of the password file `path` holds a NUL byte.
std::string passwordFileWithNulMessage(std::string_view path);
/// The password typed at the terminal holds a NUL byte.
std::string passwordWithNulMessage();
/// The prompt for the password of `adminid`.
std::string passwordPrompt(std::string_view adminid);

// The run.

/// `subject` (a file or folder) failed with error number `error`.
std::string failedWithError(std::string_view subject, int error);
/// `subject` failed for `reason`.
std::string failedWithReason(std::string_view subject, std::string_view reason);
/// The output folder `folder` cannot be made or used, for `reason`.
std::string outputFolderMessage(std::string_view folder, std::string_view reason);
/// The output folder is locked by another run.
std::string folderInUseMessage(std::string_view folder);
/// A baseline summary that cannot be compared: the file, the line (0: the
/// file as a whole) and why.
std::string baselineProblem(std::string_view path, std::size_t line, std::string_view why);
/// A node line of the journal `path` whose counts cannot be a survey's.
std::string journalCountsRefused(std::string_view path, std::size_t line);
/// --resume on a folder whose run surveyed other file spaces, or in the
/// other mode.
std::string cannotResumeMessage(std::string_view folder, std::string_view pattern, bool verbose);
/// The journal is there but cannot be used, for `problem`: the run is
/// refused and nothing in the folder is touched.
std::string unusableJournalMessage(std::string_view problem);
/// The file `path` that the run before wrote could not be removed, with
/// error number `error`.
std::string cannotRemoveMessage(std::string_view path, int error);
/// `path` could not be written, for `reason`.
std::string cannotWriteMessage(std::string_view path, std::string_view reason);
/// Why a node's report file that is a symbolic link to anything but a
/// character device is not written.
std::string symbolicLinkRefusal();
/// Why a runs root's `latest` that is a file of someone else's is not
/// replaced by the link.
std::string notALinkReason();
/// `path` could not be read, with error number `error`.
std::string cannotReadMessage(std::string_view path, int error);
/// `path` could not be read, for `reason`.
std::string cannotReadMessage(std::string_view path, std::string_view reason);
/// Why a file was not read, as readRegularFile told it with the bound
/// `maxBytes`: the system's text of its error, or that it is not a regular
/// file or is too large.
std::string fileReadReason(const FileRead& read, std::size_t maxBytes);
/// A node's process could not be started, with error number `error`.
std::string cannotStartMessage(int error);
/// A node's process ended by `signal` without telling how its survey went.
std::string endedBySignalMessage(int signal);
/// A node's process exited with `status` without telling how its survey went.
std::string endedWithoutResultMessage(int status);
/// A node's process ran past the time limit of `seconds` and was stopped;
/// `killed` when it had to be killed after a grace of `graceSeconds`.
std::string timedOutMessage(std::uint64_t seconds, bool killed, unsigned graceSeconds);
/// Sign-ons were refused with the return codes `codes`, the last one's text
/// `rcText` (UTF-8): two for the administrator's credentials when
/// `credentials`, else three in a row. No more nodes are started.
std::string signOnsRefusedMessage(bool credentials, const std::vector<std::int16_t>& codes,
                                  std::string_view rcText);

/// Writes "nimbrel-fleet: ", `message` and a line end on standard error,
/// the message's control characters escaped (appendVisible).
void reportFleetProblem(std::string_view message);

/// Writes the hint that follows a refused command line on standard error.
void reportFleetUsageHint();

/// Writes `text` on standard output; when it cannot, says why on standard
/// error and returns false.
bool writeStandardOutput(std::string_view text);

}  // namespace nimbrel
