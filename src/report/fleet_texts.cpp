/*
 * Supplies the fleet's fixed help and version texts and writes its messages. Problems and the
 * usage hint go to standard error through writeError, and ordinary output goes to standard output
 * through writeWhole. The progress line is redrawn in place on standard error with a carriage
 * return and an erase-to-end-of-line sequence. When writeStandardOutput fails, it reports the
 * reason through reportFleetProblem.
 */
#include "report/fleet_texts.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "text/whole_io.h"

namespace nimbrel {

namespace {

// Hands the whole text to a single write call; callers build the complete message first so that it
// is not written in pieces.
void writeError(const std::string& text) {
    ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;  // standard error is the last channel there is
}

}  // namespace

std::string_view fleetHelpText() {
    return "Usage: nimbrel-fleet [OPTION]... ADMINID FSPATTERN [NODEFILE]\n"
           "Survey many nodes of a Halvorn server for DES-56 encrypted objects, several\n"
           "at a time, each as nimbrel surveys one node.\n"
           "\n"
           "Node names are read from NODEFILE, or from standard input when NODEFILE is\n"
           "'-' or missing: one per line; blank lines and lines that start with '#' are\n"
           "skipped. The password is taken from the environment variable\n"
           "NIMBREL_PASSWORD or, when standard input is not the node list, asked for on\n"
           "the terminal; never from the command line.\n"
           "\n"
           "  -j, --jobs=N          survey N nodes at a time (default 4)\n"
           "  -o, --output-dir=DIR  write the reports and summaries into DIR (default: the\n"
           "                          working folder); created if missing\n"
           "  -v, --verbose         also write each node's two detail files\n"
           "      --help            display this help and exit\n"
           "      --version         output version information and exit\n"
           "\n"
           "Exit status: 0 if every node was surveyed cleanly, 1 if a node failed or an\n"
           "output could not be written, 255 if the run was refused before any node ran.\n"
           "See nimbrel-fleet(1) for the files it writes.\n";
}

std::string_view fleetVersionText() {
    return "nimbrel-fleet 1.0.0\n";
}

bool writeStandardOutput(std::string_view text) {
    if (!writeWhole(STDOUT_FILENO, text)) {
        // The failure is reported on standard error, since standard output is the stream that just
        // failed.
        reportFleetProblem(std::string("cannot write to standard output: ") + std::strerror(errno));
        return false;
    }
    return true;
}

void writeProgressLine(std::string_view line) {
    // A line longer than the terminal would wrap, and the next one could not
    // take its place: it is cut to the terminal's width.
    winsize size{};
    // The size is asked of standard error, where the line is drawn. If the ioctl fails (not a
    // terminal) or reports 0 or 1 columns, the line is written whole. The cut counts bytes: on 80
    // columns an 85-byte line becomes 79 bytes, leaving the last column free.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 &&
        line.size() >= size.ws_col) {
        line = line.substr(0, size.ws_col - 1u);
    }
    // Back to the start of the line, the new text, and the rest of the old
    // one cleared.
    writeError("\r" + std::string(line) + "\x1b[K");
}

void clearProgressLine() {
    writeError("\r\x1b[K");
}

// With tooOld the message spells both versions as four dotted parts, the library's first and the
// required one second; otherwise it names the fixed 3.1.6 level and uses neither argument.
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
    return "the Halvorn API library is lower than 3.1.6 (multithreaded API); install the current "
           "level";
}

// The prefix, the message and the line end are joined before the single write.
void reportFleetProblem(std::string_view message) {
    writeError("nimbrel-fleet: " + std::string(message) + "\n");
}

void reportFleetUsageHint() {
    writeError("Try 'nimbrel-fleet --help' for more information.\n");
}

}  // namespace nimbrel
