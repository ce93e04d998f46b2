// A "server" that holds the stand-in's caller in a library call until the
// test answers: a FIFO that the `block ... tell=1` directive waits on, held
// open for writing here so that the wait lasts, and the trace lines that
// tell the test where the caller is. Every step waits for the one before it,
// so that no test depends on how fast another process goes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/program_run.h"
#include "support/waits.h"

namespace nimbrel::testing {

class HeldServer {
  public:
    /// A FIFO in `dir`, for the `call`th call of `op`; the trace is the run's
    /// in `dir` (.trace).
    HeldServer(const std::filesystem::path& dir, const std::string& op, unsigned call)
        : fifo_(dir / "server"),
          trace_(dir / ".trace"),
          waits_("block op=" + op + " call=" + std::to_string(call) + " fifo=" + fifo_.string()),
          taken_("block op=" + op + " call=" + std::to_string(call) + " signal taken") {
        if (::mkfifo(fifo_.c_str(), 0600) != 0) {
            throw std::runtime_error("mkfifo failed");
        }
        answer_ = ::open(fifo_.c_str(), O_RDWR | O_CLOEXEC);
        if (answer_ < 0) {
            throw std::runtime_error("cannot open the FIFO");
        }
    }
    ~HeldServer() { ::close(answer_); }
    HeldServer(const HeldServer&) = delete;
    HeldServer& operator=(const HeldServer&) = delete;

    /// The inventory's line that holds the call.
    std::string directive() const { return waits_ + " tell=1\n"; }
    /// The trace's line when a caller waits, and when it took a signal.
    const std::string& waitsLine() const { return waits_; }
    const std::string& takenLine() const { return taken_; }

    /// Whether `times` callers wait, within 30 seconds.
    bool waiting(std::size_t times) const { return holds(waits_, times); }
    /// Whether `times` signals were taken during the wait, within 30 seconds.
    bool signalled(std::size_t times) const { return holds(taken_, times); }
    /// Lets `callers` waiting callers go on.
    bool answer(std::size_t callers) const {
        const std::string bytes(callers, 'x');
        return ::write(answer_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

  private:
    bool holds(const std::string& line, std::size_t times) const {
        return within(std::chrono::milliseconds(30000), [&] {
            const std::string text = readFile(trace_);
            std::size_t found = 0;
            for (std::size_t at = text.find(line + "\n"); at != std::string::npos;
                 at = text.find(line + "\n", at + 1)) {
                ++found;
            }
            return found >= times;
        });
    }

    std::filesystem::path fifo_;
    std::filesystem::path trace_;
    std::string waits_;
    std::string taken_;
    int answer_ = -1;
};

}  // namespace nimbrel::testing
