#include "support/program_run.h"

#include "support/child_process.h"
#include "support/wine_launch.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace nimbrel::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "nimbrel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // A test may have taken the write right away from a folder; give it back first.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

Terminal openRawTerminal() {
    Terminal terminal;
    terminal.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.master < 0 || ::grantpt(terminal.master) != 0 ||
        ::unlockpt(terminal.master) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    terminal.slave = ::open(::ptsname(terminal.master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (terminal.slave < 0 || ::tcgetattr(terminal.slave, &raw) != 0) {
        throw std::runtime_error("the pseudo-terminal cannot be opened");
    }
    ::cfmakeraw(&raw);
    ::tcsetattr(terminal.slave, TCSANOW, &raw);
    return terminal;
}

void drainTerminal(int master, std::string& bytes) {
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(master, std::data(chunk), sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return;
        }
        bytes.append(std::data(chunk), static_cast<std::size_t>(got));
    }
}

namespace {

// The files of one run in its working folder; dot files, so that a look at
// the folder can tell them from what the program made.
struct RunFiles {
    explicit RunFiles(const RunOptions& options)
        : dir(options.workDir),
          out(options.stdoutPath.empty() ? dir / ".stdout" : fs::path(options.stdoutPath)),
          err(dir / ".stderr"),
          trace(dir / ".trace"),
          server(dir / ".server.inv"),
          peak(dir / ".peak"),
          input(dir / ".stdin") {}

    fs::path dir;
    fs::path out;
    fs::path err;
    fs::path trace;
    fs::path server;
    fs::path peak;
    fs::path input;
};

// The child's environment: this process's, without the stand-in's settings,
// then the run's own.
std::vector<std::string> runEnvironment(const RunOptions& options, const RunFiles& files) {
    // The Windows program reads the files by their Windows names.
    const auto name = [&](const fs::path& path) {
        return options.underWine ? windowsPath(path) : path.string();
    };
    std::vector<std::string> settings = {"HVNSIM_TRACE=" +
                                         (options.traced ? name(files.trace) : std::string())};
    if (!options.inventory.empty()) {
        settings.push_back("HVNSIM_SERVER=" + name(files.server));
    }
    if (options.underWine) {
        const std::vector<std::string> wine = wineSettings();
        settings.insert(settings.end(), wine.begin(), wine.end());
    }
    settings.insert(settings.end(), options.environment.begin(), options.environment.end());
    std::vector<std::string> env = childEnvironment(settings);
#if defined(__SANITIZE_ADDRESS__)
    // In a sanitized build every run is a leak check as well, whatever the
    // settings say: a leak ends the child with a report on standard error
    // and a nonzero status, and every case looks at both.
    const auto asan = std::find_if(env.begin(), env.end(), [](const std::string& entry) {
        return settingName(entry) == "ASAN_OPTIONS";
    });
    const std::string asanOptions = asan == env.end() ? "" : asan->substr(13) + ":";
    // Frames are kept poisoned after they return, so that a library call
    // that reads a record the program had already let go of is reported; a
    // test that measures memory may turn that off (its frames take pages of
    // their own). The leak check comes last, so that no setting turns it off.
    setSetting(env, "ASAN_OPTIONS=detect_stack_use_after_return=1:" + asanOptions +
                        "detect_leaks=1:leak_check_at_exit=1");
#endif
    return env;
}

// The child's argument vector. The program runs under the launcher, which
// measures its peak memory, unless the test looks at the running program.
std::vector<std::string> childArguments(const std::vector<std::string>& args,
                                        const RunOptions& options, const RunFiles& files) {
    if (options.underWine) {
        return wineCommand(args);
    }
    const fs::path program = options.program.empty() ? fs::path(NIMBREL_PROGRAM) : options.program;
    std::vector<std::string> argv;
    if (!options.whileRunning) {
        argv = {NIMBREL_PEAK_LAUNCHER, files.peak.string()};
    }
    argv.push_back(program.string());
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// In the child: the working folder, the limits and descriptors 0, 1 and 2
// as the options say; `terminal` is the pseudo-terminal's end for standard
// error, or -1. False when one of them could not be set up.
bool setUpChild(const RunOptions& options, const RunFiles& files, int terminal) {
    ::setsid();
    // A program that hangs is a failure too: it is stopped after a minute of CPU.
    rlimit cpu = {60, 60};
    ::setrlimit(RLIMIT_CPU, &cpu);
    if (options.honourPermissions) {
        // Root passes over permission bits through these capabilities;
        // dropped from the bounding set, they are gone after the exec.
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
        }
    }
    if (::chdir(files.dir.c_str()) != 0) {
        return false;
    }
    int out = ::open(files.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(files.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) {
        return false;
    }
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::close(out);
    ::close(err);
    if (options.input) {
        const int in = ::open(files.input.c_str(), O_RDONLY);
        if (in < 0) {
            return false;
        }
        ::dup2(in, STDIN_FILENO);
        ::close(in);
    }
    if (terminal >= 0) {
        ::dup2(terminal, STDERR_FILENO);
        ::close(terminal);
    }
    // The program meets SIGPIPE as a shell would start it, whatever the test process does.
    ::signal(SIGPIPE, SIG_DFL);
    if (options.stdoutState == StdoutState::ReaderGone) {
        int ends[2];
        if (::pipe(ends) != 0) {
            return false;
        }
        ::close(ends[0]);
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[1]);
    } else if (options.stdoutState == StdoutState::Closed) {
        ::close(STDOUT_FILENO);
    }
    if (options.beforeExec) {
        options.beforeExec();
    }
    return true;
}

// Starts the child and waits for it to end; the hook of the options runs
// in between. Fills in the status fields and the peak that waiting gave.
void spawnAndWait(std::vector<std::string> argv, std::vector<std::string> env,
                  const RunOptions& options, const RunFiles& files, RunResult& result) {
    const Terminal terminal = options.stderrTerminal ? openRawTerminal() : Terminal{};
    const pid_t pid = startChild(std::move(argv), std::move(env),
                                 [&] { return setUpChild(options, files, terminal.slave); });
    // Read while the child runs: a full terminal would stop its writer.
    std::thread reader;
    if (terminal.master >= 0) {
        ::close(terminal.slave);
        reader = std::thread(drainTerminal, terminal.master, std::ref(result.err));
    }
    if (options.whileRunning) {
        options.whileRunning(pid);
    }
    const ChildEnd end = waitChild(pid);
    const int wstatus = end.waitStatus;
    result.waitStatus = wstatus;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    result.peakMemoryKiB = end.usage.ru_maxrss;
    if (reader.joinable()) {
        reader.join();
        ::close(terminal.master);
    }
}

// The lines of the stand-in's trace; none when the run kept no trace.
std::vector<std::string> readTrace(const fs::path& path) {
    std::vector<std::string> lines;
    std::istringstream trace(readFile(path));
    for (std::string line; std::getline(trace, line);) {
        lines.push_back(line);
    }
    return lines;
}

// What the child left in its files: the captured outputs, the launcher's
// measure of the program's peak, the trace.
void collectOutputs(const RunOptions& options, const RunFiles& files, RunResult& result) {
    const std::string peak = readFile(files.peak);
    if (!peak.empty()) {
        result.peakMemoryKiB = std::stol(peak);
    }
    if (options.stdoutPath.empty() && options.stdoutState == StdoutState::File) {
        result.out = readFile(files.out);
    }
    if (!options.stderrTerminal) {
        result.err = readFile(files.err);
    }
    result.trace = readTrace(files.trace);
}

}  // namespace

RunResult runProgram(const std::vector<std::string>& args, const RunOptions& options) {
    const RunFiles files(options);
    // A trace or a peak left by an earlier run in the same folder is not this run's.
    fs::remove(files.trace);
    fs::remove(files.peak);
    if (!options.inventory.empty()) {
        writeFile(files.server, options.inventory);
    }
    if (options.input) {
        writeFile(files.input, *options.input);
    }
    RunResult result;
    spawnAndWait(childArguments(args, options, files), runEnvironment(options, files), options,
                 files, result);
    collectOutputs(options, files, result);
    return result;
}

std::vector<std::string> traceOperations(const std::vector<std::string>& trace) {
    std::vector<std::string> operations;
    for (const std::string& line : trace) {
        operations.push_back(line.substr(0, line.find(' ')));
    }
    return operations;
}

}  // namespace nimbrel::testing
