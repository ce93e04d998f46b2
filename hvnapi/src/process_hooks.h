// What the library may do to, or see of, the process that calls it: raise a
// signal in it and read its command line, for tests of how the calling
// program copes with a signal in the middle of a call and of what it leaves
// in the process list.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvnsim {

/// Whether this system has the signals, FIFOs and signal masks that the
/// signal, block and mask directives need: POSIX has them, Windows not.
extern const bool kSignalHooks;

/// The number of a signal named as in the inventory (e.g. "SIGINT"), or nullopt.
std::optional<int> signalFromName(std::u16string_view name);

/// The inventory name of a signal number the inventory can name, e.g. "SIGINT".
std::string_view signalName(int signal);

/// Every signal name the inventory accepts, separated by ", ", for fault texts.
std::string signalNames();

/// Raises `signal` in the calling process `count` times, `afterMs` milliseconds apart.
void raiseSignal(int signal, std::uint32_t count, std::uint32_t afterMs);

/// Sleeps `ms` milliseconds, as a library waits on a slow server: a signal
/// that a handler takes does not shorten the wait.
void sleepThrough(std::uint32_t ms);

/// Sleeps `us` microseconds, as sleepThrough does.
void sleepMicroseconds(std::uint32_t us);

/// How a wait on a FIFO ended.
enum class FifoWait {
    kDone,         ///< a byte came, or no writer is left
    kInterrupted,  ///< read(2) failed with EINTR: a handler that does not restart calls
    kUnusable,     ///< the FIFO could not be opened
};

/// Waits in read(2) on the FIFO at `path` for one byte, as a library waits
/// on its server's socket. With `signalled`, it first waits in poll(2),
/// which a signal handler always cuts short, calls `signalled` for each
/// signal taken meanwhile and waits on, so that a test can tell that the
/// caller has taken a signal while it waits.
FifoWait waitOnFifo(const std::string& path, const std::function<void()>& signalled = {});

/// Adds `signal` to the calling thread's signal mask and leaves it there.
void blockSignal(int signal);

/// The process's own arguments as the process list shows them now, read from
/// /proc/self/cmdline (on Windows, the command line of the process's
/// parameter block, split as the C runtime splits it); empty when it cannot
/// be read.
std::vector<std::string> readCommandLine();

/// Whether the process may be dumped: "yes" or "no" (on Linux, what
/// PR_GET_DUMPABLE answers: a process that is not leaves no core file and
/// lets no debugger of its user attach), "unknown" on other systems.
std::string processDumpable();

/// The value of the variable `name` in the environment as the process itself
/// sees it now (what a program it starts would inherit); nullopt when unset.
/// The same on every system.
inline std::optional<std::string> environmentValue(std::string_view name) {
    const std::string wanted(name);
    const char* value = std::getenv(wanted.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

/// The value of the variable `name` as other processes read it now in
/// /proc/self/environ (the block the process was started with, whatever
/// it removed from its environment since); its first entry, nullopt when
/// there is none or the file cannot be read. On Windows the block others
/// read is the process's current one.
std::optional<std::string> listedEnvironmentValue(std::string_view name);

}  // namespace hvnsim
