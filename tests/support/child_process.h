// Starting a child process and waiting for it: the one launcher of the
// end-to-end tests and of the benchmark, which builds this file as well.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace nimbrel::testing {

/// The environment for a child: this process's, without the stand-in's
/// settings (HVNSIM_...), then each of `settings` (NAME=VALUE) in place of
/// an entry of the same name.
std::vector<std::string> childEnvironment(const std::vector<std::string>& settings);

/// Puts NAME=VALUE into `env`, in place of an earlier setting of that name:
/// the C library and the sanitizer runtime take the first one they find.
void setSetting(std::vector<std::string>& env, const std::string& setting);

/// The name of a NAME=VALUE setting.
std::string settingName(const std::string& setting);

/// Starts `argv[0]` with `argv` and `env`. In the child, `setUp` runs
/// first; when it returns false, or the program cannot be started, the
/// child ends with status 126 or 127. The process ID, or -1 when there is
/// no child.
pid_t startChild(std::vector<std::string> argv, std::vector<std::string> env,
                 const std::function<bool()>& setUp);

/// How a child ended: the raw status that waiting gave, and what it used.
struct ChildEnd {
    int waitStatus = 0;
    rusage usage = {};
};

/// Waits for the child to end, through interruptions by signals.
ChildEnd waitChild(pid_t pid);

}  // namespace nimbrel::testing
