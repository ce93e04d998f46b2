#include "support/program_run.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    env.push_back("HVNSIM_TRACE=" + tracePath.string());
    if (!options.inventory.empty()) {
        env.push_back("HVNSIM_SERVER=" + serverPath.string());
    }
    env.insert(env.end(), options.environment.begin(), options.environment.end());

    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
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
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int wstatus = 0;
    rusage usage = {};
    ::wait4(pid, &wstatus, 0, &usage);

    RunResult result;
    result.peakMemoryKiB = usage.ru_maxrss;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    if (options.stdoutPath.empty()) {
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
