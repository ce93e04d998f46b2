// Lines assembled straight in a stream's buffer from parts already in
// output form: an object line or a detail row is a handful of copies
// instead of a call per byte.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "text/format.h"
#include "text/output.h"
#include "text/output_form.h"

namespace nimbrel {

/// Bytes a line may take in one move: the blanks of the widest field, or a
/// number of up to as many digits.
inline constexpr std::size_t kLineMove = 16;

/// The decimal digits of a signed number, ending at digits[kNumberChars].
struct NumberText {
    char digits[kNumberChars] = {};
    std::size_t begin = kNumberChars;

    std::string_view bytes() const { return {std::data(digits) + begin, kNumberChars - begin}; }
};

/// Formats `value` in decimal.
inline NumberText numberText(std::int64_t value) {
    NumberText text;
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
    if (out.next > std::end(out.buffer) - kOutputLineBytes) {
        flushOutput(out);
    }
    return {out.next, out.next + kOutputLineBytes};
}

/// Ends the line: its bytes become part of the stream.
inline void endLine(Output& out, OutputLine line) {
    out.next = line.at;
    endOfLine(out);
}

/// Copies `size` bytes, from sizeof(Word) to twice as many, in two
/// overlapping moves (the head and the tail of the range, each one word,
/// meeting or overlapping in the middle): no loop and no branch on the size.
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

/// Bytes a leading part is moved in, whatever its length.
inline constexpr std::size_t kLeadingMove = 2 * kLineMove;

/// Appends the first `size` bytes of `buffer`: a text that short is one move
/// of kLeadingMove bytes, whatever its length, which the buffer's size
/// guarantees at compile time; the line keeps its own. The bytes moved after
/// the text are overwritten by the next part or lie past the end of the line.
template <std::size_t N>
inline void addLeadingBytes(OutputLine& line, const char (&buffer)[N], std::size_t size) {
    static_assert(N >= kLeadingMove, "the buffer must hold a whole move");
    assert(size <= N);
    if (size > kLeadingMove) {
        addBytes(line, {std::data(buffer), size});
        return;
    }
    assert(kLeadingMove <= static_cast<std::size_t>(line.end - line.at));
    std::memcpy(line.at, std::data(buffer), kLeadingMove);
    line.at += size;
}

/// Appends blanks up to `width` characters after a text of `chars`
/// characters, none after a longer text, and then `gap` blanks more (the
/// blank that separates a column from the next); `width` + `gap` at most
/// kLineMove.
inline void padField(OutputLine& line, std::size_t chars, std::size_t width, std::size_t gap = 0) {
    static constexpr char kBlanks[kLineMove + 1] = "                ";
    assert(width + gap <= kLineMove);
    assert(kLineMove <= static_cast<std::size_t>(line.end - line.at));
    // All the blanks any field can need, in one move; the line keeps as many
    // as this one needs.
    std::memcpy(line.at, std::data(kBlanks), kLineMove);
    line.at += (width > chars ? width - chars : 0) + gap;
}

/// Appends a field like "%-Ns", N at most kLineMove: the text, then blanks up
/// to `width` characters. A longer text is not cut.
inline void addField(OutputLine& line, OutputText text, std::size_t width) {
    addBytes(line, text.bytes);
    padField(line, text.chars, width);
}

/// Appends the wide text field of a library record (see readFieldAsOutput)
/// to two lines at once, converted once; returns its characters. Each line
/// has room for outputBytesFor(width) bytes.
inline std::size_t addWideField(OutputLine& line, OutputLine& other, const unsigned char* field,
                                std::size_t width) {
    assert(outputBytesFor(width) <= static_cast<std::size_t>(line.end - line.at));
    assert(outputBytesFor(width) <= static_cast<std::size_t>(other.end - other.at));
    const OutputText text = readFieldAsOutput(field, width, line.at, other.at);
    line.at += text.bytes.size();
    other.at += text.bytes.size();
    return text.chars;
}

/// Writes a number of any length in decimal at `at` and at `otherAt`,
/// formatted once; returns how many characters it has. Out of the way of
/// the short ones, and with the places to write by value, so that the lines
/// of the caller stay in registers.
[[gnu::cold, gnu::noinline]] inline std::size_t putLongNumber(char* at, char* otherAt,
                                                              std::int64_t value) {
    const NumberText number = numberText(value);
    const std::string_view bytes = number.bytes();
    std::memcpy(at, bytes.data(), bytes.size());
    std::memcpy(otherAt, bytes.data(), bytes.size());
    return bytes.size();
}

/// Appends digits made by eightDigits to two lines; returns how many there are.
inline std::size_t addEightDigits(OutputLine& line, OutputLine& other, EightDigits digits) {
    assert(sizeof digits.bytes <= static_cast<std::size_t>(line.end - line.at));
    assert(sizeof digits.bytes <= static_cast<std::size_t>(other.end - other.at));
    // The whole word, in one store: the zeros after the digits are
    // overwritten by the next part, or lie past the end of the line.
    std::memcpy(line.at, &digits.bytes, sizeof digits.bytes);
    std::memcpy(other.at, &digits.bytes, sizeof digits.bytes);
    line.at += digits.size;
    other.at += digits.size;
    return digits.size;
}

/// Appends a number in decimal to two lines, formatted once; returns how
/// many characters it has.
inline std::size_t addNumber(OutputLine& line, OutputLine& other, std::int64_t value) {
    if (value >= 0 && value < kEightDigitLimit) [[likely]] {
        return addEightDigits(line, other, eightDigits(static_cast<std::uint32_t>(value)));
    }
    assert(kNumberChars <= static_cast<std::size_t>(line.end - line.at));
    assert(kNumberChars <= static_cast<std::size_t>(other.end - other.at));
    const std::size_t size = putLongNumber(line.at, other.at, value);
    line.at += size;
    other.at += size;
    return size;
}

/// Appends a field like "%-Ns" of narrow text without line ends: labels and numbers.
inline void addField(OutputLine& line, std::string_view text, std::size_t width) {
    addField(line, OutputText{text, text.size()}, width);
}

/// Bytes made ready ahead in a block of `Block` bytes, their count in its
/// last byte, so that appending them is one move of the whole block whatever
/// their length: the parts of a line that take one of a few forms, made once
/// for all the lines. Blocks of a power of two bytes make a table of them
/// indexed with shifts.
template <std::size_t Block>
struct PreparedBytes {
    static_assert(Block >= 2 && Block <= 256);
    char bytes[Block - 1] = {};
    std::uint8_t size = 0;
};

/// A line that makes `prepared`, from beginPrepared to endPrepared; as any
/// line, it is kept within its room by its maker.
template <std::size_t Block>
inline OutputLine beginPrepared(PreparedBytes<Block>& prepared) {
    return {std::data(prepared.bytes), std::data(prepared.bytes) + sizeof prepared.bytes};
}

template <std::size_t Block>
inline void endPrepared(PreparedBytes<Block>& prepared, OutputLine line) {
    prepared.size = static_cast<std::uint8_t>(line.at - std::data(prepared.bytes));
}

/// Appends prepared bytes; the line keeps as many of the block's as are
/// theirs. The rest of the block, its count too, is overwritten by the next
/// part or lies past the end of the line.
template <std::size_t Block>
inline void addPrepared(OutputLine& line, const PreparedBytes<Block>& prepared) {
    static_assert(sizeof prepared == Block);
    assert(Block <= static_cast<std::size_t>(line.end - line.at));
    std::memcpy(line.at, &prepared, Block);
    line.at += prepared.size;
}

}  // namespace nimbrel
