/*
 * Parses the inventory's numbers from UTF-16 text. parseDigits does the base 10 or 16 digit work
 * for both other functions: parseDecimal bounds a plain decimal by the caller's largest value, and
 * parseFieldNumber takes a leading minus or a 0x prefix and returns the bits a field of the given
 * width holds, or a syntax or range fault.
 */
#include "numbers.h"

namespace hvnsim {

namespace {

// Letters count only for base 16, in either case; any other character gives -1, which parseDigits
// turns into a refusal.
int digitValue(char16_t c, unsigned base) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (base == 16 && c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (base == 16 && c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<std::uint64_t> parseDigits(std::u16string_view text, unsigned base) {
    if (text.empty()) {
        return std::nullopt;
    }
    // Saturating just past 32 bits keeps a long run of digits from wrapping
    // around into something that looks in range.
    constexpr std::uint64_t kPastAnyField = std::uint64_t{1} << 33;
    std::uint64_t magnitude = 0;
    for (const char16_t c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0) {
            return std::nullopt;
        }
        // The value is capped at 2^33 after every digit, and 2^33 * 16 + 15 fits easily in 64
        // bits, so no step can wrap before the cap applies again.
        magnitude = magnitude * base + static_cast<unsigned>(digit);
        if (magnitude > kPastAnyField) {
            magnitude = kPastAnyField;
        }
    }
    return magnitude;
}

std::optional<std::uint32_t> parseDecimal(std::u16string_view text, std::uint32_t largest) {
    const std::optional<std::uint64_t> value = parseDigits(text, 10);
    // A capped value of 2^33 exceeds any 32-bit largest, so a long run of digits is refused rather
    // than wrapped.
    if (!value || *value > largest) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

FieldNumber parseFieldNumber(std::u16string_view text, unsigned width) {
    bool negative = false;
    if (!text.empty() && text[0] == u'-') {
        negative = true;
        text.remove_prefix(1);
    }
    unsigned base = 10;
    // The prefix is taken only without a minus and with something after it, so "-0x10" and "0x"
    // reach parseDigits with the 'x' still in them and fail as syntax.
    if (!negative && text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    const std::optional<std::uint64_t> digits = parseDigits(text, base);
    if (!digits) {
        return {0, NumberFault::kSyntax};
    }
    const std::uint64_t magnitude = *digits;
    // For width 8, fieldMask is 0xFF and largestNegative is 128.
    const std::uint64_t fieldMask = (std::uint64_t{1} << width) - 1;
    const std::uint64_t largestNegative = std::uint64_t{1} << (width - 1);
    if (negative) {
        if (magnitude > largestNegative) {
            return {0, NumberFault::kRange};
        }
        // Two's complement within the field: for width 8, "-1" gives (256 - 1) & 0xFF = 0xFF,
        // "-128" gives 0x80 and "-0" gives 256 & 0xFF = 0.
        return {static_cast<std::uint32_t>((fieldMask + 1 - magnitude) & fieldMask),
                NumberFault::kNone};
    }
    // Positive values up to the full unsigned range pass, e.g. 255 or 0xFF for width 8; 256 is a
    // range fault.
    if (magnitude > fieldMask) {
        return {0, NumberFault::kRange};
    }
    return {static_cast<std::uint32_t>(magnitude), NumberFault::kNone};
}

}  // namespace hvnsim
