#include "support/program_run.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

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

namespace {

std::string_view settingName(std::string_view setting) {
    return setting.substr(0, setting.find('='));
}

// Puts NAME=VALUE into `env`, in place of an earlier setting of that name:
// the C library and the sanitizer runtime take the first one they find.
void setSetting(std::vector<std::string>& env, const std::string& setting) {
    for (std::string& entry : env) {
        if (settingName(entry) == settingName(setting)) {
            entry = setting;
            return;
        }
    }
    env.push_back(setting);
}

}  // namespace

RunResult runProgram(const std::vector<std::string>& args, const RunOptions& options) {
    const fs::path dir = options.workDir;
    const fs::path outPath =
        options.stdoutPath.empty() ? dir / ".stdout" : fs::path(options.stdoutPath);
    const fs::path errPath = dir / ".stderr";
    const fs::path tracePath = dir / ".trace";
    const fs::path serverPath = dir / ".server.inv";
    fs::remove(tracePath);
    if (!options.inventory.empty()) {
        writeFile(serverPath, options.inventory);
    }
    const fs::path program = options.program.empty() ? fs::path(NIMBREL_PROGRAM) : options.program;

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        if (!entry.starts_with("HVNSIM_")) {
            env.emplace_back(entry);
        }
    }
    setSetting(env, "HVNSIM_TRACE=" + tracePath.string());
    if (!options.inventory.empty()) {
        setSetting(env, "HVNSIM_SERVER=" + serverPath.string());
    }
    for (const std::string& setting : options.environment) {
        setSetting(env, setting);
    }
#if defined(__SANITIZE_ADDRESS__)
    // In a sanitized build every run is a leak check as well, whatever the
    // settings say: a leak ends the child with a report on standard error
    // and a nonzero status, and every case looks at both.
    const auto asan = std::find_if(env.begin(), env.end(), [](const std::string& entry) {
        return settingName(entry) == "ASAN_OPTIONS";
    });
    const std::string asanOptions = asan == env.end() ? "" : asan->substr(13) + ":";
    // Frames are kept poisoned after they return, so that a library call
    // that reads a record the program had already let go of is reported.
    setSetting(env, "ASAN_OPTIONS=" + asanOptions +
                        "detect_leaks=1:leak_check_at_exit=1:detect_stack_use_after_return=1");
#endif

    // The program runs under the launcher, which measures its peak memory.
    const fs::path peakPath = dir / ".peak";
    fs::remove(peakPath);
    std::vector<char*> argv = {const_cast<char*>(NIMBREL_PEAK_LAUNCHER),
                               const_cast<char*>(peakPath.c_str()),
                               const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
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
        if (::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) {
            ::_exit(126);
        }
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::close(out);
        ::close(err);
        // The program meets SIGPIPE as a shell would start it, whatever the test process does.
        ::signal(SIGPIPE, SIG_DFL);
        if (options.stdoutState == StdoutState::ReaderGone) {
            int ends[2];
            if (::pipe(ends) != 0) {
                ::_exit(126);
            }
            ::close(ends[0]);
            ::dup2(ends[1], STDOUT_FILENO);
            ::close(ends[1]);
        } else if (options.stdoutState == StdoutState::Closed) {
            ::close(STDOUT_FILENO);
        }
        ::execve(NIMBREL_PEAK_LAUNCHER, argv.data(), envp.data());
        ::_exit(127);
    }
    int wstatus = 0;
    rusage usage = {};
    ::wait4(pid, &wstatus, 0, &usage);

    RunResult result;
    const std::string peak = readFile(peakPath);
    result.peakMemoryKiB = peak.empty() ? usage.ru_maxrss : std::stol(peak);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    if (options.stdoutPath.empty() && options.stdoutState == StdoutState::File) {
        result.out = readFile(outPath);
    }
    result.err = readFile(errPath);
    std::istringstream trace(readFile(tracePath));
    for (std::string line; std::getline(trace, line);) {
        result.trace.push_back(line);
    }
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
