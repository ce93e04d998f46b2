// Lines assembled straight in a stream's buffer from parts already in
// output form: an object line or a detail row is a handful of copies
// instead of a call per byte.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/format.h"
#include "text/output.h"
#include "text/output_form.h"

namespace nimbrel {

/// Bytes a line may take in one move: the blanks of the widest field, or a
/// number of up to as many digits.
inline constexpr std::size_t kLineMove = 16;

/// The decimal digits of a signed number, ending at digits[kNumberChars].
/// The bytes after them let a line take a short number in one move.
struct NumberText {
    char digits[kNumberChars + kLineMove] = {};
    std::size_t begin = kNumberChars;

    std::string_view bytes() const { return {std::data(digits) + begin, kNumberChars - begin}; }
};

/// Formats `value` in decimal.
inline NumberText numberText(std::int64_t value) {
    NumberText text;
    // The high halves of object IDs and sizes are nearly always 0: one digit
    // needs no call.
    if (value >= 0 && value < 10) {
        text.begin = kNumberChars - 1;
        text.digits[text.begin] = static_cast<char>('0' + value);
        return text;
    }
    char* end = std::data(text.digits) + kNumberChars;
    text.begin = static_cast<std::size_t>(formatNumberBefore(value, end) - std::data(text.digits));
    return text;
}

/// Room of a line: more than the longest object line or detail row, whose
/// parts all have fixed bounds (see the static_assert where they are written).
inline constexpr std::size_t kOutputLineBytes = 8192;
static_assert(kOutputLineBytes <= kOutputBufferSize);

/// One line written straight into a stream's buffer, from beginLine to endLine.
struct OutputLine {
    char* at;   ///< where the next byte goes
    char* end;  ///< the end of the room the line has
};

/// Starts a line in the stream's buffer, writing out what it holds first
/// when less than kOutputLineBytes of room is left.
inline OutputLine beginLine(Output& out) {
    if (kOutputBufferSize - out.used < kOutputLineBytes) {
        flushOutput(out);
    }
    char* start = std::data(out.buffer) + out.used;
    return {start, start + kOutputLineBytes};
}

/// Ends the line: its bytes become part of the stream.
inline void endLine(Output& out, OutputLine line) {
    out.used = static_cast<std::size_t>(line.at - std::data(out.buffer));
}

/// Copies `size` bytes, from sizeof(Word) to twice as many, in two moves
/// that overlap where the size falls short of two words.
template <class Word>
inline void copyTwoWords(char* to, const char* from, std::size_t size) {
    Word head;
    Word tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + size - sizeof tail, &tail, sizeof tail);
}

/// Copies a few bytes without a call: names take the library's copy, the
/// numbers, labels and separators around them a move or two.
inline void copyBytes(char* to, const char* from, std::size_t size) {
    if (size >= 16) {
        std::memcpy(to, from, size);
    } else if (size >= 8) {
        copyTwoWords<std::uint64_t>(to, from, size);
    } else if (size >= 4) {
        copyTwoWords<std::uint32_t>(to, from, size);
    } else if (size > 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

/// Appends bytes in output form. The caller keeps the line within its room;
/// no test on the way, so that a fixed text shrinks to a move or two.
inline void addBytes(OutputLine& line, std::string_view bytes) {
    assert(bytes.size() <= static_cast<std::size_t>(line.end - line.at));
    copyBytes(line.at, bytes.data(), bytes.size());
    line.at += bytes.size();
}

/// Appends a number in decimal.
inline void addNumber(OutputLine& line, const NumberText& number) {
    const std::size_t size = kNumberChars - number.begin;
    if (size > kLineMove) {
        addBytes(line, number.bytes());
        return;
    }
    assert(kLineMove <= static_cast<std::size_t>(line.end - line.at));
    // The move takes bytes after the digits along; the next part overwrites
    // them, or they lie past the end of the line.
    std::memcpy(line.at, std::data(number.digits) + number.begin, kLineMove);
    line.at += size;
}

/// Appends a field like "%-Ns", N at most kLineMove: the text, then blanks up
/// to `width` characters. A longer text is not cut.
inline void addField(OutputLine& line, OutputText text, std::size_t width) {
    static constexpr char kBlanks[kLineMove + 1] = "                ";
    assert(width <= kLineMove);
    addBytes(line, text.bytes);
    assert(kLineMove <= static_cast<std::size_t>(line.end - line.at));
    // All the blanks any field can need, in one move; the line keeps as many
    // as this one needs.
    std::memcpy(line.at, std::data(kBlanks), kLineMove);
    line.at += width > text.chars ? width - text.chars : 0;
}

/// Appends a field like "%-Ns" of narrow text without line ends: labels and numbers.
inline void addField(OutputLine& line, std::string_view text, std::size_t width) {
    addField(line, OutputText{text, text.size()}, width);
}

}  // namespace nimbrel
