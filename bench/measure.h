// What the parts of the benchmark share: settings from the environment,
// numbers as they are printed, and the median of repeated runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "child_run.h"

namespace bench {

/// The number in the environment variable `name`; `fallback` when it is unset or empty.
std::uint64_t envNumber(const char* name, std::uint64_t fallback);

/// 1234567 as "1,234,567".
std::string grouped(std::uint64_t value);

double median(std::vector<double> values);

/// One measurement, over its runs.
struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;
    long peakKiB = 0;

    void add(const ChildResult& r);
};

}  // namespace bench
