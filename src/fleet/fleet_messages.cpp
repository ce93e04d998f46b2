/*
 * Builds every text that the fleet program shows: the help and version texts, the refusals of
 * options, node lists, passwords and library levels, the output and file errors, and the reasons a
 * node ended. Most functions only return a string. Callers pass it to reportFleetProblem, which
 * prefixes the program name, makes the text visible with visibleText and writes it with a newline
 * to standard error. writeStandardOutput and reportFleetUsageHint are the only other writers here.
 * Paths, options and server texts are put in unchanged; any escaping happens once, in
 * reportFleetProblem.
 */
#include "fleet/fleet_messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "report/failure_messages.h"
#include "survey/run_settings.h"
#include "system/descriptor_io.h"
#include "system/standard_streams.h"
#include "text/visible_text.h"

namespace nimbrel {

namespace {

// Adds single quotes around the text with no escaping, so a quote inside the text stays as it is.
std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// For example, the node name with a limit of 64 gives "the node name cannot exceed 64 characters".
std::string tooLong(std::string_view what, std::size_t limit) {
    return "the " + std::string(what) + " cannot exceed " + std::to_string(limit) + " characters";
}

}  // namespace

// Returns a view of a string literal, which has static storage, so the view stays valid for the
// whole run.
std::string_view fleetHelpText() {
    return "Usage: nimbrel-fleet [OPTION]... ADMINID FSPATTERN [NODEFILE]\n"
           "Survey many nodes of a Halvorn server for DES-56 encrypted objects, several\n"
           "at a time, each as nimbrel surveys one node.\n"
           "\n"
           "Node names are read from NODEFILE, or from standard input when NODEFILE is\n"
           "'-' or missing: one per line; blank lines and lines that start with '#' are\n"
           "skipped. The password is taken from the first line of the file that\n"
           "--password-file names, from the environment variable NIMBREL_PASSWORD or,\n"
           "when standard input is not the node list, asked for on the terminal; never\n"
           "from the command line. Nodes are surveyed one at a time until a sign-on\n"
           "succeeds; once two sign-ons are refused for the administrator's credentials,\n"
           "or three in a row for any reason, no further node is started.\n"
           "\n"
           "  -j, --jobs=N          survey N nodes at a time (default 4)\n"
           "  -o, --output-dir=DIR  write the reports and summaries into DIR (default: the\n"
           "                          working folder); created if missing\n"
           "  -v, --verbose         also write each node's two detail files\n"
           "      --timeout=DURATION  stop a node still running after DURATION: a number\n"
           "                            of seconds, or with s, m or h (30s, 90m, 2h)\n"
           "      --check           end with status 3 when every node was surveyed cleanly\n"
           "                          and some hold DES-56 objects, 4 when none do but the\n"
           "                          pattern matched nothing on some\n"
           "      --resume          keep the nodes that the run recorded in DIR surveyed\n"
           "                          cleanly, and survey only the others\n"
           "      --compare=BASE    show and list the changes since the run whose\n"
           "                          summaries are in the folder BASE\n"
           "      --runs=ROOT       write each run into a new folder under ROOT named by\n"
           "                          its start (UTC), compared with the newest complete\n"
           "                          run there; keep ROOT/latest, ROOT/history.tsv and\n"
           "                          ROOT/index.html; with --resume, continue the newest\n"
           "                          run if it did not complete\n"
           "      --keep=N          with --runs, remove the oldest complete runs beyond N\n"
           "      --password-file=FILE  read the password from the first line of FILE, a\n"
           "                            regular file only its owner may read or write\n"
           "      --metrics=FILE    write the run's figures into FILE for Prometheus, as\n"
           "                          node_exporter's textfile collector reads them\n"
           "      --help            display this help and exit\n"
           "      --version         output version information and exit\n"
           "\n"
           "Exit status: 0 if every node was surveyed cleanly, 1 if a node failed or an\n"
           "output could not be written, 3 with --check if every node was surveyed cleanly\n"
           "and some hold DES-56 objects, 4 with --check if none do but on some nodes the\n"
           "pattern matched no file space, 128+N if the run was ended by signal N, 255 if\n"
           "the run was refused before any node ran.\n"
           "See nimbrel-fleet(1) for the files it writes.\n";
}

// Built once, on the first call, into a function-local static, so the returned view stays valid
// after the function returns.
std::string_view fleetVersionText() {
    static const std::string text = "nimbrel-fleet " + std::string(kFleetVersion) +
                                    "\n"
                                    "Copyright (C) 2026 nimbrel maintainers\n"
                                    "Licensed under the Apache License 2.0 "
                                    "<https://www.apache.org/licenses/LICENSE-2.0>.\n";
    return text;
}

std::string fleetLibraryRefusal(const LibraryVersion& version, const LibraryVersion& least,
                                bool tooOld) {
    const auto part = [](unsigned value) { return std::to_string(value); };
    if (tooOld) {
        return "the Halvorn API library " + part(version.version) + "." + part(version.release) +
               "." + part(version.level) + "." + part(version.subLevel) +
               " is at a lower version than the application version " + part(least.version) + "." +
               part(least.release) + "." + part(least.level) + "." + part(least.subLevel) +
               "; please upgrade the API";
    }
    const LibraryVersion& level = kMultithreadedLevel;
    return "the Halvorn API library is lower than " + part(level.version) + "." +
           part(level.release) + "." + part(level.level) +
           " (multithreaded API); install the current level";
}

// For example, given "0" with a maximum of 64, this gives "invalid number of jobs: '0' (from 1 to
// 64)".
std::string invalidJobsMessage(std::string_view given, unsigned maxJobs) {
    return "invalid number of jobs: " + quoted(given) + " (from 1 to " + std::to_string(maxJobs) +
           ")";
}

std::string invalidTimeoutMessage(std::string_view given) {
    return "invalid time limit: " + quoted(given) +
           " (a whole number above 0 of seconds, or with s, m or h: 30s, 90m, 2h)";
}

std::string emptyOutputFolderMessage() {
    return "the output folder may not be empty";
}

std::string emptyBaselineFolderMessage() {
    return "the baseline folder may not be empty";
}

std::string emptyRunsRootMessage() {
    return "the runs root may not be empty";
}

std::string invalidKeepMessage(std::string_view given, unsigned most) {
    return "invalid number of runs to keep: " + quoted(given) + " (from 1 to " +
           std::to_string(most) + ")";
}

std::string runsRootConflictMessage(std::string_view option) {
    return "--runs chooses the run's folder and its baseline itself; it cannot be used with " +
           std::string(option);
}

std::string keepWithoutRunsMessage() {
    return "--keep needs --runs";
}

std::string notAHistoryMessage(std::string_view path) {
    return std::string(path) + ": not a history of runs; left as it is";
}

std::string cannotRemoveRunMessage(std::string_view path, int error) {
    return "cannot remove the old run " + failedWithError(path, error);
}

std::string missingOptionValueMessage(std::string_view option) {
    return "option " + quoted(option) + " requires an argument";
}

// Makes a one-character view from the char's own address, so '-x' gives "invalid option -- 'x'".
std::string invalidShortOptionMessage(char option) {
    return "invalid option -- " + quoted(std::string_view(&option, 1));
}

std::string unrecognizedOptionMessage(std::string_view option) {
    return "unrecognized option " + quoted(option);
}

std::string ambiguousOptionMessage(std::string_view option,
                                   const std::vector<std::string>& possibilities) {
    // Each possibility is quoted and preceded by a space. For example, '--r' with {"--resume",
    // "--runs"} gives "option '--r' is ambiguous; possibilities: '--resume' '--runs'".
    std::string message = "option " + quoted(option) + " is ambiguous; possibilities:";
    for (const std::string& possibility : possibilities) {
        message += " " + quoted(possibility);
    }
    return message;
}

std::string optionWithoutValueMessage(std::string_view option) {
    return "option " + quoted(option) + " doesn't allow an argument";
}

// given counts the operands seen: 0 names both operands as missing, and any other value names only
// FSPATTERN.
std::string missingOperandMessage(int given) {
    return given == 0 ? "missing ADMINID and FSPATTERN" : "missing FSPATTERN";
}

std::string extraOperandMessage(std::string_view operand) {
    return "extra operand " + quoted(operand);
}

std::string adminIdTooLongMessage() {
    return tooLong("admin ID", kMaxNameBytes);
}

std::string fileSpacePatternTooLongMessage() {
    return tooLong("file space name", kMaxFileSpaceBytes);
}

std::string nodeNameTooLongMessage() {
    return tooLong("node name", kMaxNameBytes);
}

std::string nodeNameWithNulMessage() {
    return "the node name holds a NUL byte";
}

// firstLine is the line where the same name first appeared, so the message points back to it.
std::string nodeNameRepeatedMessage(std::size_t firstLine) {
    return "the node name was already given on line " + std::to_string(firstLine);
}

// For two spellings that end up the same in the output names; written is that shared form, shown
// in double quotes.
std::string nodeNameWrittenAlikeMessage(std::size_t firstLine, std::string_view written) {
    return "the node name is written \"" + std::string(written) +
           "\" in the outputs, as the other spelling on line " + std::to_string(firstLine) + " is";
}

// Builds the "source:line: why" form. For example, nodes.txt, 7 and the NUL message give
// "nodes.txt:7: the node name holds a NUL byte".
std::string nodeListLineMessage(std::string_view source, std::size_t line, std::string_view why) {
    return std::string(source) + ":" + std::to_string(line) + ": " + std::string(why);
}

std::string emptyNodeListMessage(std::string_view source) {
    return std::string(source) + ": no node name in the list";
}

// mayPrompt picks the hint. With a prompt possible, the terminal is suggested. Without one, the
// message says that the node list already occupies standard input.
std::string noPasswordMessage(std::string_view variable, bool mayPrompt) {
    return "no password: set " + std::string(variable) +
           (mayPrompt ? ", or run from a terminal"
                      : " (the node list is read from standard input, so there is no prompt)");
}

std::string noPasswordFromTerminalMessage() {
    return "no password: the terminal gave none";
}

// fromTerminal chooses which source gets the blame: the terminal's empty line, or the named
// variable set to an empty value.
std::string emptyPasswordMessage(std::string_view variable, bool fromTerminal) {
    return "the admin password may not be empty: " +
           (fromTerminal ? std::string("the terminal gave an empty line")
                         : std::string(variable) + " is set to an empty value");
}

std::string coreFilesNotKeptMessage(int error) {
    return failedWithError("cannot keep the password out of core files", error);
}

std::string emptyPasswordFileNameMessage() {
    return "the password file's name may not be empty";
}

std::string emptyMetricsFileNameMessage() {
    return "the metrics file's name may not be empty";
}

std::string passwordFileUnreadableMessage(std::string_view path, int error) {
    return "cannot read the password file " + failedWithError(path, error);
}

std::string passwordFileNotRegularMessage(std::string_view path) {
    return "the password file " + std::string(path) + " is not a regular file";
}

// Fills the digits from last to first, each taking the low three bits before the shift. For
// example, 0640 gives 0, then 4, then 6, then 0, so the text is "0640". Bits above the four
// digits, such as file type bits, are dropped.
std::string passwordFileOpenToOthersMessage(std::string_view path, unsigned mode) {
    // The permission bits as chmod takes them: four octal digits.
    std::string octal(4, '0');
    // The i-- > 0 form counts the unsigned index down through 3, 2, 1 and 0 and then stops,
    // without wrapping below zero.
    for (std::size_t i = octal.size(); i-- > 0; mode >>= 3) {
        octal[i] = static_cast<char>('0' + (mode & 7U));
    }
    return "the password file " + std::string(path) + " may be read or written by group or " +
           "others (mode " + octal + "): allow its owner alone (chmod 600)";
}

std::string emptyPasswordFileMessage(std::string_view path) {
    return "the admin password may not be empty: the first line of the password file " +
           std::string(path) + " is empty";
}

std::string passwordFileWithNulMessage(std::string_view path) {
    return "the first line of the password file " + std::string(path) + " holds a NUL byte";
}

std::string passwordWithNulMessage() {
    return "the admin password holds a NUL byte";
}

std::string passwordTooLongMessage() {
    return tooLong("admin password", kMaxNameBytes);
}

// The admin ID goes through visibleText, as the messages in reportFleetProblem do, because the
// prompt is written to the terminal.
std::string passwordPrompt(std::string_view adminid) {
    return "Password for " + visibleText(adminid) + ": ";
}

// Turns an errno value into its strerror text. For example, ENOENT on nodes.txt gives "nodes.txt:
// No such file or directory".
std::string failedWithError(std::string_view subject, int error) {
    return failedWithReason(subject, std::strerror(error));
}

std::string failedWithReason(std::string_view subject, std::string_view reason) {
    return std::string(subject) + ": " + std::string(reason);
}

std::string baselineProblem(std::string_view path, std::size_t line, std::string_view why) {
    std::string message = "cannot compare with " + std::string(path);
    if (line > 0) {
        message += ", line " + std::to_string(line);
    }
    return message + ": " + std::string(why);
}

// Names the journal line whose counts were refused, and says that the node is surveyed again
// rather than skipped.
std::string journalCountsRefused(std::string_view path, std::size_t line) {
    return std::string(path) + ", line " + std::to_string(line) +
           ": DES-56 counts out of range, not kept; the node is surveyed again";
}

// Names the pattern and the mode that the earlier run used, so the user can either rerun it as it
// ran or drop --resume.
std::string cannotResumeMessage(std::string_view folder, std::string_view pattern, bool verbose) {
    return "cannot resume the run in " + std::string(folder) + ": it surveyed the file spaces " +
           quoted(pattern) + " in " + (verbose ? "verbose" : "brief") +
           " mode; run again without --resume, or as it ran";
}

std::string outputFolderMessage(std::string_view folder, std::string_view reason) {
    return "cannot use the output folder " + failedWithReason(folder, reason);
}

std::string folderInUseMessage(std::string_view folder) {
    return std::string(folder) + ": in use by another run";
}

std::string unusableJournalMessage(std::string_view problem) {
    return std::string(problem) + "; nothing was removed: move the journal away to run afresh";
}

std::string cannotRemoveMessage(std::string_view path, int error) {
    return "cannot remove " + failedWithError(path, error);
}

std::string cannotWriteMessage(std::string_view path, std::string_view reason) {
    return "cannot write " + failedWithReason(path, reason);
}

std::string notALinkReason() {
    return "not a symbolic link; left as it is";
}

std::string symbolicLinkRefusal() {
    return "a symbolic link, followed only to a character device";
}

std::string cannotReadMessage(std::string_view path, int error) {
    return "cannot read " + failedWithError(path, error);
}

std::string cannotReadMessage(std::string_view path, std::string_view reason) {
    return "cannot read " + failedWithReason(path, reason);
}

// The checks run in order: a wrong kind of file wins over size, and size wins over errno.
// read.error is consulted only when neither flag is set.
std::string fileReadReason(const FileRead& read, std::size_t maxBytes) {
    if (read.wrongKind) {
        return "not a regular file";
    }
    if (read.tooLarge) {
        return "larger than " + std::to_string(maxBytes) + " bytes";
    }
    return std::strerror(read.error);
}

std::string cannotStartMessage(int error) {
    return std::string("cannot start: ") + std::strerror(error);
}

// For example, signal 9 gives "ended by signal 9 (" followed by signalName(9) and ")".
std::string endedBySignalMessage(int signal) {
    return "ended by signal " + std::to_string(signal) + " (" + signalName(signal) + ")";
}

std::string endedWithoutResultMessage(int status) {
    return "ended with status " + std::to_string(status) + " without telling how its survey went";
}

// Seconds are always shown as a number of seconds. A limit given as 90m shows as "5400s"; when
// killed is set, it ends with "; killed after a grace of 10s" for a grace of 10.
std::string timedOutMessage(std::uint64_t seconds, bool killed, unsigned graceSeconds) {
    return "ran past the time limit of " + std::to_string(seconds) + "s" +
           (killed ? "; killed after a grace of " + std::to_string(graceSeconds) + "s"
                   : std::string());
}

// The codes are deduplicated in the order they were first seen. For example, three refusals with
// 53, 137 and 53 give "three ... with return codes 53 and 137 (the last: " followed by rcText.
// credentials picks which explanation follows.
std::string signOnsRefusedMessage(bool credentials, const std::vector<std::int16_t>& codes,
                                  std::string_view rcText) {
    // "return code 9009", or "return codes 9010, 53 and 137" when they differ.
    std::vector<std::int16_t> distinct;
    for (const std::int16_t rc : codes) {
        if (std::find(distinct.begin(), distinct.end(), rc) == distinct.end()) {
            distinct.push_back(rc);
        }
    }
    std::string named = distinct.size() == 1 ? "return code " : "return codes ";
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        named += (i == 0                     ? ""
                  : i + 1 == distinct.size() ? " and "
                                             : ", ") +
                 std::to_string(distinct[i]);
    }
    const std::string last = distinct.size() == 1 ? "" : "the last: ";
    // Two and three are spelled out as words; any other count is shown in digits.
    const std::string count = codes.size() == 2   ? "two"
                              : codes.size() == 3 ? "three"
                                                  : std::to_string(codes.size());
    if (credentials) {
        return count + " sign-ons were refused for the administrator's credentials with " + named +
               " (" + last + std::string(rcText) +
               "): the administrator ID or password is wrong, has changed or expired, or the ID "
               "is locked; no further node was started";
    }
    return count + " sign-ons in a row were refused with " + named + " (" + last +
           std::string(rcText) +
           "): the administrator ID, the password or the server is probably wrong; no further "
           "node was started";
}

// Returns false only on WriteEnd::Failed, after reporting errno. The callers in the main program
// turn that false into the failure exit status.
bool writeStandardOutput(std::string_view text) {
    // A table given up after a signal ends the run as the signal does.
    if (writeToStandardOutput(text) == WriteEnd::Failed) {
        reportFleetProblem(std::string("cannot write to standard output: ") + std::strerror(errno));
        return false;
    }
    return true;
}

// The write result is not checked, because there is nowhere else left to report a failed write to
// standard error.
void reportFleetProblem(std::string_view message) {
    // A name, a path or a server's text in it steers no terminal.
    writeToStandardError("nimbrel-fleet: " + visibleText(message) + "\n");
}

// Written as it is, without passing through visibleText, since the text is fixed.
void reportFleetUsageHint() {
    writeToStandardError("Try 'nimbrel-fleet --help' for more information.\n");
}

}  // namespace nimbrel
