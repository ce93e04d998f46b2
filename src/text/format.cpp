/*
 * Turns 64-bit integers into decimal text written backward from the end of a caller's buffer, and
 * walks a printf-like format once for both an Output and a UTF-16 string. formatNumberBefore picks
 * a path by size: eightDigits for small magnitudes, 32-bit divisions up to UINT32_MAX, 64-bit
 * beyond; formatNumber copies the result forward. writeFormat reads each directive, pads its
 * argument with blanks and passes the pieces to a sink, whose three calls OutputSink and WideSink
 * map to their destinations.
 */
#include "text/format.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace nimbrel {

namespace {

// Writes the digits of `magnitude` so that they end at `end`; returns where
// they begin. Most numbers printed fit 32 bits, whose divisions are cheaper.
template <class Unsigned>
char* putDigitsBefore(char* end, Unsigned magnitude) {
    char* at = end;
    // For 12345 the loop writes 45 then 23, two characters each taken from kDigitPairs at twice
    // the pair's value, and leaves 1, written below as one digit: 12345.
    while (magnitude >= 100) {
        at -= 2;
        std::memcpy(at, kDigitPairs.data() + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        at -= 2;
        std::memcpy(at, kDigitPairs.data() + 2 * magnitude, 2);
    } else {
        *--at = static_cast<char>('0' + magnitude);
    }
    return at;
}

}  // namespace

char* formatNumberBefore(std::int64_t value, char* end) {
    // Work on the magnitude as unsigned so that the most negative value has one too.
    const std::uint64_t magnitude =
        value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char* begin = nullptr;
    // Below kEightDigitLimit, eightDigits gives the bytes and their count at once, copied so that
    // they end at end.
    if (magnitude < kEightDigitLimit) {
        const EightDigits digits = eightDigits(static_cast<std::uint32_t>(magnitude));
        begin = end - digits.size;
        std::memcpy(begin, &digits.bytes, digits.size);
    } else {
        begin = magnitude <= UINT32_MAX
                    ? putDigitsBefore(end, static_cast<std::uint32_t>(magnitude))
                    : putDigitsBefore(end, magnitude);
    }
    if (value < 0) {
        *--begin = '-';
    }
    // The text runs from the returned pointer up to end with no terminator; formatNumber gives it
    // kNumberChars bytes to fill.
    return begin;
}

std::size_t formatNumber(std::int64_t value, char* digits) {
    char buffer[kNumberChars];
    char* end = std::end(buffer);
    char* begin = formatNumberBefore(value, end);
    const auto length = static_cast<std::size_t>(end - begin);
    // digits receives exactly length bytes and no terminator, so it needs as many bytes as the
    // number has characters.
    std::memcpy(digits, begin, length);
    return length;
}

namespace {

// Walks `format` and writes it through `sink`, which takes narrow text
// (`narrow`), wide text (`wide`) and blanks (`blanks`). One parser serves
// every destination of a format.
template <class Sink>
void writeFormat(Sink& sink, std::string_view format, std::initializer_list<FormatArg> args) {
    const FormatArg* next = args.begin();
    std::size_t pos = 0;
    while (pos < format.size()) {
        std::size_t percent = format.find('%', pos);
        if (percent == std::string_view::npos) {
            sink.narrow(format.substr(pos));
            break;
        }
        sink.narrow(format.substr(pos, percent - pos));
        pos = percent + 1;
        // %% writes one percent sign and takes no argument.
        if (pos < format.size() && format[pos] == '%') {
            sink.narrow("%");
            ++pos;
            continue;
        }
        bool leftJustify = false;
        if (pos < format.size() && format[pos] == '-') {
            leftJustify = true;
            ++pos;
        }
        std::size_t width = 0;
        // The width is read digit by digit: for "12", 1 and then 1 * 10 + 2 = 12.
        while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
            width = width * 10 + static_cast<std::size_t>(format[pos] - '0');
            ++pos;
        }
        if (pos < format.size() && format[pos] == 'l') {
            ++pos;
        }
        // The conversion letter (s, S or d) only documents the argument: the
        // argument's own type decides how it is written.
        assert(pos < format.size());
        ++pos;
        assert(next != args.end());
        // With no argument left, the directive writes nothing and the parse goes on.
        if (next == args.end()) {
            continue;
        }
        const FormatArg& arg = *next++;
        char digits[kNumberChars];
        std::string_view narrow = arg.narrow;
        if (arg.kind == FormatArg::Kind::Number) {
            narrow =
                std::string_view(std::data(digits), formatNumber(arg.number, std::data(digits)));
        }
        const bool wide = arg.kind == FormatArg::Kind::Wide;
        const std::size_t length = wide ? arg.wide.size() : narrow.size();
        // Padding counts bytes of narrow text and UTF-16 code units of wide text: %5d with 42
        // gives three blanks then 42, and %-5s with "ab" gives ab then three blanks.
        const std::size_t padding = width > length ? width - length : 0;
        if (!leftJustify) {
            sink.blanks(padding);
        }
        if (wide) {
            sink.wide(arg.wide);
        } else {
            sink.narrow(narrow);
        }
        if (leftJustify) {
            sink.blanks(padding);
        }
    }
    // Each argument must have been taken by a directive.
    assert(next == args.end());
}

struct OutputSink {
    Output& out;
    void narrow(std::string_view text) { putNarrow(out, text); }
    void wide(std::u16string_view text) { putWide(out, text); }
    void blanks(std::size_t count) { putBlanks(out, count); }
};

struct WideSink {
    std::u16string& text;
    // Each byte becomes the UTF-16 code unit of the same value, 0 to 255.
    void narrow(std::string_view bytes) {
        for (char byte : bytes) {
            text += static_cast<char16_t>(static_cast<unsigned char>(byte));
        }
    }
    void wide(std::u16string_view more) { text += more; }
    void blanks(std::size_t count) { text.append(count, u' '); }
};

}  // namespace

void printFormat(Output& out, std::string_view format, std::initializer_list<FormatArg> args) {
    OutputSink sink{out};
    writeFormat(sink, format, args);
}

std::u16string formatWide(std::string_view format, std::initializer_list<FormatArg> args) {
    std::u16string text;
    WideSink sink{text};
    writeFormat(sink, format, args);
    return text;
}

}  // namespace nimbrel
