// Numbers of the inventory: decimal, negative decimal or 0x hex, checked
// against the width of the record field they go into.
#pragma once

#include <cstdint>
#include <string_view>

namespace hvnsim {

/// Why a number was refused, if it was.
enum class NumberFault { kNone, kSyntax, kRange };

/// A number read for a field, as the bits the field holds.
struct FieldNumber {
    std::uint32_t bits = 0;
    NumberFault fault = NumberFault::kNone;
};

/// Reads a number for a field of `width` bits (8, 16 or 32); a negative one becomes its two's
/// complement, so values from -2^(width-1) to 2^width-1 are accepted.
FieldNumber parseFieldNumber(std::u16string_view text, unsigned width);

}  // namespace hvnsim
