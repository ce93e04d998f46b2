// printf-like formats with typed arguments.
//
// The program's messages are written as the format texts an administrator
// sees in the documentation ("%-25s %-20s %s\n"). An argument carries its own
// type, so a wide name, a narrow label and a 32-bit number can all stand
// behind "%s" or "%d" without any conversion through a locale.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "text/output.h"

namespace nimbrel {

/// One argument of a format: narrow text, wide text or a signed number.
struct FormatArg {
    enum class Kind { Narrow, Wide, Number };

    FormatArg(std::string_view text) : kind(Kind::Narrow), narrow(text) {}
    FormatArg(const char* text) : kind(Kind::Narrow), narrow(text) {}
    FormatArg(std::u16string_view text) : kind(Kind::Wide), wide(text) {}
    FormatArg(const char16_t* text) : kind(Kind::Wide), wide(text) {}
    FormatArg(std::int64_t value) : kind(Kind::Number), number(value) {}

    Kind kind;
    std::string_view narrow;
    std::u16string_view wide;
    std::int64_t number = 0;
};

/// Writes `format` with its conversions ("%s", "%ls", "%S", "%d", an optional
/// "-" and width, "%%") replaced by `args` in order. A width counts characters,
/// pads with blanks and never cuts a longer value.
void printFormat(Output& out, std::string_view format, std::initializer_list<FormatArg> args);

/// The same, as wide text: narrow text and digits become the characters of
/// their byte values, wide text is taken as it is, line ends stay "\n".
std::u16string formatWide(std::string_view format, std::initializer_list<FormatArg> args);

/// Bytes of the longest signed 64-bit number in decimal, its sign included.
inline constexpr std::size_t kNumberChars = 20;

/// Writes the decimal digits of a signed number into `digits` (at least
/// kNumberChars bytes) and returns how many were written.
std::size_t formatNumber(std::int64_t value, char* digits);

/// Writes the decimal digits of a signed number so that they end just before
/// `end`, with at least kNumberChars bytes before it; returns where they begin.
char* formatNumberBefore(std::int64_t value, char* end);

/// Numbers below this have at most eight digits: formatEightDigitsBefore.
inline constexpr std::uint32_t kEightDigitLimit = 100'000'000;

/// "00" to "99", two digits at a time.
inline constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

/// The decimal digits of a number below kEightDigitLimit, held in a word in
/// the order they are written, first digit in the first byte, and how many
/// there are; the bytes after the digits are zeros. Object IDs and sizes are
/// nearly all this short and each object line prints four of them, so they
/// are made in a register, without a loop, and written with one store.
struct EightDigits {
    std::uint64_t bytes;
    std::size_t size;
};

/// The digits of `value`, below kEightDigitLimit.
inline EightDigits eightDigits(std::uint32_t value) {
    constexpr bool kLittle = std::endian::native == std::endian::little;
    // Half of them, the high halves of IDs and sizes, are a single digit.
    if (value < 10) {
        const std::uint64_t digit = '0' + value;
        return {kLittle ? digit : digit << 56, 1};
    }
    // All eight places, leading zeros and all, split in parallel in one
    // 64-bit word (SWAR: SIMD within a register): the four high and the four
    // low digits in two 32-bit lanes, each into two pairs in 16-bit lanes,
    // each pair into two digits in bytes. The first digit ends in the lowest
    // byte. Each division is a multiplication by a rounded-up reciprocal and
    // a shift (division by invariant multiplication), exact over the lane's
    // values (below 10,000, 100 and 100), and no lane carries into the next;
    // a test holds the result against std::to_chars for every value.
    const std::uint64_t high = value / 10'000;
    const std::uint64_t quads = high | (std::uint64_t{value - high * 10'000} << 32);
    const std::uint64_t hundreds = ((quads * 10'486) >> 20) & 0x0000'007F'0000'007F;
    const std::uint64_t pairs = hundreds | ((quads - 100 * hundreds) << 16);
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F'000F'000F'000F;
    const std::uint64_t digits = tens | ((pairs - 10 * tens) << 8);
    // The leading zeros, counted (count trailing zeros: the first digit is
    // in the lowest byte) and shifted out; zeros come in after the digits.
    // The value has two digits at least, so `digits` is never zero and the
    // built-in needs no guard for it.
    const unsigned shift = static_cast<unsigned>(__builtin_ctzll(digits)) & ~7U;
    const std::uint64_t places = digits | 0x3030'3030'3030'3030;
    const std::uint64_t text = places >> shift;
    const std::size_t size = 8 - std::size_t{shift / 8};
    // A GCC and Clang built-in: C++20 has no byte swap of its own
    // (std::byteswap comes with C++23); only a big-endian machine reaches it.
    return {kLittle ? text : __builtin_bswap64(text), size};
}

}  // namespace nimbrel
