// Runs one child process of the benchmark and measures it from outside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

/// What to run, where, and what becomes of its standard output.
struct ChildRun {
    std::vector<std::string> argv;
    std::string inventory;     ///< HVNSIM_SERVER of the child; the trace is always off
    std::string workDir;       ///< the child's working directory
    bool countStdout = false;  ///< read standard output through a pipe instead of /dev/null
    std::string stderrPath;    ///< where standard error goes; empty: inherited
    std::vector<std::string> environment;  ///< NAME=VALUE entries added to the child's environment
};

/// How the child ended and what it cost.
struct ChildResult {
    int status = -1;                ///< exit status, or 128 + the signal that ended it
    double wallSeconds = 0;         ///< from fork to the end of wait4
    double cpuSeconds = 0;          ///< user + system time of the child
    long peakKiB = 0;               ///< peak resident memory of the child
    std::uint64_t stdoutBytes = 0;  ///< with countStdout only
    std::string stdoutTail;         ///< the last bytes of standard output, with countStdout only
};

/// Runs the child to its end; a child that cannot be started ends with status 127.
ChildResult runChild(const ChildRun& run);

}  // namespace bench
