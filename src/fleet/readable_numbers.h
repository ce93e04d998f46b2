// Numbers as a person reads them in the fleet's table: counts grouped by
// thousands and volumes in binary units. The summary files keep plain
// digits, which programs read.
#pragma once

#include <cstdint>
#include <string>

#include "survey/saturating_sums.h"

namespace nimbrel {

/// "1,234,567": the digits of a count grouped by thousands.
std::string groupedCount(std::int64_t value);

/// "18,446,744,073,709,551,615": the digits of an amount grouped by
/// thousands.
std::string groupedAmount(std::uint64_t value);

/// A count or a volume as the table shows it: grouped, or in binary units,
/// with ">=" before a sum held at its largest value (saturating_sums.h).
std::string shownCount(std::int64_t value);
std::string shownBytes(std::uint64_t bytes);

/// A change of a count with its sign: "+1,234", "-5", "0".
std::string signedCount(std::int64_t change);

/// Bytes in binary units: "512 B" below 1 KiB, then one decimal, rounded
/// half up, in the largest unit that keeps the number below 1024: "1.5 GiB".
std::string binaryBytes(std::uint64_t bytes);

/// A change of a volume: how much, and which way. Two volumes of up to
/// 2^64 - 1 bytes each differ by as much, which no signed 64-bit number
/// holds.
struct ByteChange {
    bool negative = false;
    std::uint64_t amount = 0;
};

/// The change from `before` to `after`.
ByteChange byteChange(std::uint64_t before, std::uint64_t after);

/// A change of a volume with its sign: "+1.5 GiB", "-512 B", "0 B".
std::string signedBytes(ByteChange change);

}  // namespace nimbrel
