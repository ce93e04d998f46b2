#include "measure.h"

#include <algorithm>
#include <cstdlib>

namespace bench {

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

// Built left to right rather than by inserting commas: GCC 12 takes an insert
// into the string for an overlapping copy (-Wrestrict).
std::string grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string result;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            result += ',';
        }
        result += digits[i];
    }
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void Samples::add(const ChildResult& r) {
    wall.push_back(r.wallSeconds);
    cpu.push_back(r.cpuSeconds);
    peakKiB = std::max(peakKiB, r.peakKiB);
}

}  // namespace bench
