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

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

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

/// The digits of two numbers below kEightDigitLimit, as eightDigits gives
/// each: an object line prints its ID's low half and its size's low half,
/// and both are made at once.
struct TwoEightDigits {
    EightDigits first;
    EightDigits second;
};

inline TwoEightDigits eightDigitsOfTwo(std::uint32_t first, std::uint32_t second) {
#if defined(__SSE2__) && defined(__x86_64__)
    // The SWAR split of eightDigits, done for both numbers in the lanes of
    // one SSE2 register. Each number is split into its four high and four
    // low digits (division by invariant multiplication, pmuludq, in the
    // two 64-bit lanes); each group of four, below 10,000, is copied into
    // four 16-bit lanes; each lane divides by its own power of ten in two
    // high-half multiplications (pmulhuw: by a rounded-up reciprocal, then
    // by a power of two to shift each lane by its own count), giving the
    // group divided by 1000, 100, 10 and 1; and each lane less ten times
    // its left neighbour is one digit. A test holds the result against
    // std::to_chars.
    const __m128i values = _mm_set_epi64x(second, first);
    const __m128i high = _mm_srli_epi64(
        _mm_mul_epu32(values, _mm_set1_epi32(static_cast<int>(std::uint32_t{0xD1B71759}))), 45);
    const __m128i low = _mm_sub_epi32(values, _mm_mul_epu32(high, _mm_set1_epi32(10'000)));
    // 16-bit lanes: the first number's high and low groups, two empty lanes,
    // the second's; times four, which the reciprocals below expect.
    const __m128i groups = _mm_slli_epi16(_mm_or_si128(high, _mm_slli_epi32(low, 16)), 2);
    const __m128i firstGroups = _mm_unpacklo_epi16(groups, groups);
    const __m128i secondGroups = _mm_unpackhi_epi16(groups, groups);
    // ceil(2^23 / 1000), ceil(2^19 / 100), ceil(2^17 / 10) and 2^15, over
    // four times the group, make shifts of 25, 21, 19 and 17 bits: 16 by the
    // first multiplication, the rest (9, 5, 3 and 1) by the second.
    const __m128i reciprocals =
        _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768);
    const __m128i shifts =
        _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768);
    const auto digitsOf = [&](__m128i fourTimes) {
        const __m128i quotients = _mm_mulhi_epu16(_mm_mulhi_epu16(fourTimes, reciprocals), shifts);
        // The last lane of each four is shifted out, so its factor is
        // free: a 1 there keeps the compiler from making the multiplication
        // by ten three shifts and additions.
        const __m128i tens = _mm_slli_epi64(
            _mm_mullo_epi16(quotients, _mm_setr_epi16(10, 10, 10, 1, 10, 10, 10, 1)), 16);
        return _mm_sub_epi16(quotients, tens);
    };
    const __m128i digits =
        _mm_packus_epi16(digitsOf(_mm_unpacklo_epi32(firstGroups, firstGroups)),
                         digitsOf(_mm_unpacklo_epi32(secondGroups, secondGroups)));
    // The leading zeros of each number, the last place always kept.
    const auto nonzero =
        static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(digits, _mm_setzero_si128())));
    const unsigned firstZeros = static_cast<unsigned>(__builtin_ctz(nonzero | 0x80U));
    const unsigned secondZeros = static_cast<unsigned>(__builtin_ctz((nonzero >> 8U) | 0x80U));
    const __m128i text = _mm_add_epi8(digits, _mm_set1_epi8('0'));
    const auto firstWord = static_cast<std::uint64_t>(_mm_cvtsi128_si64(text));
    const auto secondWord =
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(text, text)));
    return {{firstWord >> (8 * firstZeros), std::size_t{8U - firstZeros}},
            {secondWord >> (8 * secondZeros), std::size_t{8U - secondZeros}}};
#else
    return {eightDigits(first), eightDigits(second)};
#endif
}

}  // namespace nimbrel
