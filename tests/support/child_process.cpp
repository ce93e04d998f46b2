/*
 * Builds a child's environment from this process's, with every inherited HVNSIM_ entry dropped and
 * each given NAME=VALUE setting put in place of an entry of that name; starts the child with fork
 * and execve; and waits for it with wait4, which fills both the raw status and the resource usage.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace nimbrel::testing {

// With no '=', find gives npos and substr returns the whole text as the name.
std::string settingName(const std::string& setting) {
    return setting.substr(0, setting.find('='));
}

// Only the first entry with the same name is replaced; a new name is appended at the end.
void setSetting(std::vector<std::string>& env, const std::string& setting) {
    const std::string name = settingName(setting);
    for (std::string& entry : env) {
        if (settingName(entry) == name) {
            entry = setting;
            return;
        }
    }
    env.push_back(setting);
}

std::vector<std::string> childEnvironment(const std::vector<std::string>& settings) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // Inherited HVNSIM_ entries never reach the child; only those in `settings` do.
        if (!text.starts_with("HVNSIM_")) {
            env.emplace_back(text);
        }
    }
    // Settings are applied in order, so a later setting of a name overwrites an earlier one.
    for (const std::string& setting : settings) {
        setSetting(env, setting);
    }
    return env;
}

namespace {

// The entries as the exec call takes them: pointers into `entries`, which
// must outlive the call, and a null pointer at the end.
std::vector<char*> pointersTo(std::vector<std::string>& entries) {
    std::vector<char*> pointers;
    pointers.reserve(entries.size() + 1);
    for (std::string& entry : entries) {
        pointers.push_back(entry.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

pid_t startChild(std::vector<std::string> argv, std::vector<std::string> env,
                 const std::function<bool()>& setUp) {
    // Built before the fork: the child only sets up and execs.
    std::vector<char*> argp = pointersTo(argv);
    std::vector<char*> envp = pointersTo(env);
    const pid_t pid = ::fork();
    // A failed fork gives -1, which skips this branch and is returned as is.
    if (pid == 0) {
        if (setUp && !setUp()) {
            ::_exit(126);
        }
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

ChildEnd waitChild(pid_t pid) {
    ChildEnd end;
    // Only EINTR retries; any other failure returns the zeroed defaults.
    while (::wait4(pid, &end.waitStatus, 0, &end.usage) < 0 && errno == EINTR) {
    }
    return end;
}

}  // namespace nimbrel::testing
