#include "fleet/readable_numbers.h"

#include <array>

#include "text/status_line.h"

namespace nimbrel {

namespace {

// A magnitude rather than a signed number, so that the most negative
// count needs no special case.
std::uint64_t magnitude(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

}  // namespace

std::string groupedCount(std::int64_t value) {
    return (value < 0 ? "-" : "") + groupedDigits(magnitude(value));
}

std::string groupedAmount(std::uint64_t value) {
    return groupedDigits(value);
}

std::string shownCount(std::int64_t value) {
    return (atLeast(value) ? ">=" : "") + groupedCount(value);
}

std::string shownBytes(std::uint64_t bytes) {
    return (atLeast(bytes) ? ">=" : "") + binaryBytes(bytes);
}

std::string signedCount(std::int64_t change) {
    if (change == 0) {
        return "0";
    }
    return (change < 0 ? "-" : "+") + groupedDigits(magnitude(change));
}

std::string binaryBytes(std::uint64_t bytes) {
    static constexpr std::array<const char*, 6> kUnits = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) {
        return std::to_string(bytes) + " B";
    }
    std::size_t unitIndex = 0;
    std::uint64_t unit = 1024;
    while (unitIndex + 1 < kUnits.size() && bytes / unit >= 1024) {
        ++unitIndex;
        unit <<= 10;
    }
    // Tenths of the unit, rounded half up; the remainder is below 2^60, so
    // ten times it stays within 64 bits.
    const std::uint64_t remainder = bytes % unit;
    std::uint64_t tenths = bytes / unit * 10 + (remainder * 10 + unit / 2) / unit;
    if (tenths >= 10240 && unitIndex + 1 < kUnits.size()) {
        // 1023.95 KiB and more rounds up to the next unit.
        ++unitIndex;
        tenths = 10;
    }
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " +
           kUnits[unitIndex];
}

ByteChange byteChange(std::uint64_t before, std::uint64_t after) {
    if (after >= before) {
        return {false, after - before};
    }
    return {true, before - after};
}

std::string signedBytes(ByteChange change) {
    if (change.amount == 0) {
        return "0 B";
    }
    return (change.negative ? "-" : "+") + binaryBytes(change.amount);
}

}  // namespace nimbrel
