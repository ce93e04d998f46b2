#include "numbers.h"

namespace hvnsim {

namespace {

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

FieldNumber parseFieldNumber(std::u16string_view text, unsigned width) {
    bool negative = false;
    if (!text.empty() && text[0] == u'-') {
        negative = true;
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (!negative && text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return {0, NumberFault::kSyntax};
    }
    // Saturating just past 32 bits keeps a long run of digits from wrapping
    // around into something that looks in range.
    constexpr std::uint64_t kPastAnyField = std::uint64_t{1} << 33;
    std::uint64_t magnitude = 0;
    for (const char16_t c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0) {
            return {0, NumberFault::kSyntax};
        }
        magnitude = magnitude * base + static_cast<unsigned>(digit);
        if (magnitude > kPastAnyField) {
            magnitude = kPastAnyField;
        }
    }
    const std::uint64_t fieldMask = (std::uint64_t{1} << width) - 1;
    const std::uint64_t largestNegative = std::uint64_t{1} << (width - 1);
    if (negative) {
        if (magnitude > largestNegative) {
            return {0, NumberFault::kRange};
        }
        return {static_cast<std::uint32_t>((fieldMask + 1 - magnitude) & fieldMask),
                NumberFault::kNone};
    }
    if (magnitude > fieldMask) {
        return {0, NumberFault::kRange};
    }
    return {static_cast<std::uint32_t>(magnitude), NumberFault::kNone};
}

}  // namespace hvnsim
