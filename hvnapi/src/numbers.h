// Numbers of the inventory: decimal, negative decimal or 0x hex, checked
// against the width of the record field they go into.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace hvnsim {

/// Why a number was refused, if it was.
enum class NumberFault { kNone, kSyntax, kRange };

/// A number read for a field, as the bits the field holds.
struct FieldNumber {
    std::uint32_t bits = 0;
    NumberFault fault = NumberFault::kNone;
};

/// Reads digits of base 10 or 16 (no sign, no prefix, at least one digit); a value past 32
/// bits reads as 2^33, so it never wraps into range. Nullopt for any other character.
std::optional<std::uint64_t> parseDigits(std::u16string_view text, unsigned base);

/// Reads plain decimal digits no larger than `largest`, as inside version, des and length
/// values.
std::optional<std::uint32_t> parseDecimal(std::u16string_view text, std::uint32_t largest);

/// Reads a number for a field of `width` bits (8, 16 or 32); a negative one becomes its two's
/// complement, so values from -2^(width-1) to 2^width-1 are accepted.
FieldNumber parseFieldNumber(std::u16string_view text, unsigned width);

}  // namespace hvnsim
