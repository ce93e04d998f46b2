// Runs the built program as a child process against a stand-in server.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel::testing {

/// A folder of its own for one test run; removed with everything in it.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// Standard output other than a file.
enum class StdoutState {
    File,        ///< the file at `stdoutPath`, or captured
    ReaderGone,  ///< a pipe whose reading end is closed: every write is a broken pipe
    Closed,      ///< no descriptor 1 at all
};

/// How to run the program.
struct RunOptions {
    std::string inventory = {};                 ///< server text; empty: the built-in demo server
    std::filesystem::path workDir = {};         ///< working folder; required
    std::vector<std::string> environment = {};  ///< NAME=VALUE settings, over inherited ones
    std::string stdoutPath = {};                ///< where standard output goes; empty: captured
    StdoutState stdoutState = StdoutState::File;
    std::filesystem::path program = {};  ///< empty: the program of this build
    /// The program under test is nimbrel.exe of the Windows build, run
    /// under Wine (`program` and the peak launcher do not apply).
    bool underWine = false;
    bool honourPermissions = false;  ///< permissions stop the child even as root
    bool traced = true;              ///< false: the stand-in keeps no trace at all
    /// Standard input's bytes; unset: the test process's own standard input.
    std::optional<std::string> input = {};
    /// Standard error is a pseudo-terminal in raw mode, whose bytes come back
    /// in `err` as the program wrote them.
    bool stderrTerminal = false;
    /// Called with the program's process ID while it runs, before it is
    /// waited for: for a look at the running child, its argument vector in
    /// /proc for one. Such a run goes without the peak launcher, so that the
    /// ID is the program's own; its peak memory then counts the pages of
    /// this process as well.
    std::function<void(pid_t)> whileRunning = {};
    /// Called in the child once its folder and descriptors are set, just
    /// before the exec: for a limit, a signal disposition or a descriptor of
    /// the test's own.
    std::function<void()> beforeExec = {};
};

/// What a run left behind.
struct RunResult {
    std::string out;                 ///< standard output, byte for byte
    std::string err;                 ///< standard error
    int status = -1;                 ///< exit status, or -1 when the child did not exit normally
    int signal = 0;                  ///< the signal that ended the child, 0 when it exited
    int waitStatus = 0;              ///< the raw status that waiting for the child gave
    std::vector<std::string> trace;  ///< the stand-in's trace, a line per call
    long peakMemoryKiB = 0;          ///< the program's own peak resident memory
};

/// The setting for a run whose peak memory is measured. The sanitizer's
/// quarantine holds freed memory back and would count it, and its stack of
/// returned frames is reused in turn, so that a long run touches more of its
/// pages than a short one; neither is the program's memory. Plain builds
/// ignore it.
inline const std::string kMeasuredMemorySetting =
    "ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0:"
    "detect_stack_use_after_return=0";

/// The fleet program of this build, for RunOptions::program.
inline const std::filesystem::path kFleetProgram = NIMBREL_FLEET_PROGRAM;

/// A pseudo-terminal in raw mode, so that its bytes come through as written:
/// the controlling end and the terminal's end, both opened close-on-exec.
struct Terminal {
    int master = -1;
    int slave = -1;
};

/// Opens one; throws when none can be had.
Terminal openRawTerminal();

/// Appends everything the controlling end `master` gives to `bytes`, until
/// the last holder of the terminal's end has closed it.
void drainTerminal(int master, std::string& bytes);

/// Runs the program with `args` (after its own name). The child starts a
/// session of its own, so that it never reaches the terminal of whoever
/// runs the tests: a program that asks for a password there would wait.
RunResult runProgram(const std::vector<std::string>& args, const RunOptions& options);

/// The operation names of a trace, in call order.
std::vector<std::string> traceOperations(const std::vector<std::string>& trace);

/// The bytes of a file, or an empty text when it cannot be read.
std::string readFile(const std::filesystem::path& path);

/// Writes `bytes` into `path`.
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace nimbrel::testing
