/*
 * Reads typed values from the fields of one lexed line and turns every problem into a LineFault
 * whose message quotes the offending key or value. Lookups scan the line's fields in order and
 * compare wide keys against ASCII names. Number readers hand the text to parseFieldNumber with a
 * bit width and turn its syntax and range faults into messages. The parser calls checkKeys before
 * reading a line's keys, so the first match that findValue returns is the only one.
 */
#include "inventory_fields.h"

#include <algorithm>

#include "numbers.h"
#include "utf.h"

namespace hvnsim {

namespace {

// Describes the accepted span for a width of bits, covering both signed and unsigned readings. For
// width 16, bottom is 32768 and top is 65535, giving "-32768..65535". Callers pass 8, 16 or 32.
std::string rangeOf(unsigned width) {
    const std::uint64_t top = (std::uint64_t{1} << width) - 1;
    const std::uint64_t bottom = std::uint64_t{1} << (width - 1);
    return "-" + std::to_string(bottom) + ".." + std::to_string(top);
}

std::uint32_t readNumber(const std::u16string& value, std::string_view key, unsigned width) {
    const FieldNumber number = parseFieldNumber(value, width);
    // A range fault breaks out of the switch to the throw below, which adds the accepted span to
    // the message.
    switch (number.fault) {
        case NumberFault::kNone:
            return number.bits;
        case NumberFault::kSyntax:
            throw LineFault{"bad number " + quoted(value) + " for key " + quoted(key)};
        case NumberFault::kRange:
            break;
    }
    throw LineFault{"number " + quoted(value) + " out of range for key " + quoted(key) + " (" +
                    rangeOf(width) + ")"};
}

}  // namespace

std::string quoted(std::u16string_view text) {
    return "\"" + utf16ToUtf8(text) + "\"";
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Compares code units one by one, widening each char. This is exact for the ASCII key and
// directive names the parser passes in.
bool sameText(std::u16string_view wide, std::string_view ascii) {
    return wide.size() == ascii.size() && std::equal(ascii.begin(), ascii.end(), wide.begin());
}

// For each field in line order, it checks first whether the key is known and then whether an
// earlier field already used it. The first offending field decides the message. The duplicate scan
// is quadratic, but lines have only a few keys.
void checkKeys(const LexedLine& line, std::initializer_list<std::string_view> allowed) {
    for (std::size_t i = 0; i < line.fields.size(); ++i) {
        const std::u16string& key = line.fields[i].key;
        const bool known = std::any_of(allowed.begin(), allowed.end(),
                                       [&](std::string_view k) { return sameText(key, k); });
        if (!known) {
            throw LineFault{"unknown key " + quoted(key) + " for " + quoted(line.directive)};
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (line.fields[j].key == key) {
                throw LineFault{"duplicate key " + quoted(key)};
            }
        }
    }
}

// A linear scan that returns the first field with a matching key, pointing into `line`; the
// pointer is only valid while the line lives.
const std::u16string* findValue(const LexedLine& line, std::string_view key) {
    for (const LexedField& field : line.fields) {
        if (sameText(field.key, key)) {
            return &field.value;
        }
    }
    return nullptr;
}

const std::u16string& requireValue(const LexedLine& line, std::string_view key) {
    const std::u16string* value = findValue(line, key);
    if (value == nullptr) {
        throw LineFault{"missing key " + quoted(key)};
    }
    return *value;
}

// Returns a copy, so the result outlives the line, unlike findValue's pointer.
std::u16string textOr(const LexedLine& line, std::string_view key, std::u16string_view fallback) {
    const std::u16string* value = findValue(line, key);
    return value != nullptr ? *value : std::u16string(fallback);
}

std::uint32_t numberOr(const LexedLine& line, std::string_view key, unsigned width,
                       std::uint32_t fallback) {
    const std::u16string* value = findValue(line, key);
    // The fallback skips readNumber entirely, so it is never range-checked against `width`.
    return value != nullptr ? readNumber(*value, key, width) : fallback;
}

std::uint32_t requireNumber(const LexedLine& line, std::string_view key, unsigned width) {
    return readNumber(requireValue(line, key), key, width);
}

}  // namespace hvnsim
