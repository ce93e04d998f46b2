#include "text/format.h"

#include <cassert>

namespace nimbrel {

std::size_t formatNumber(std::int64_t value, char* digits) {
    // Work on the magnitude as unsigned so that the most negative value has one too.
    std::uint64_t magnitude =
        value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char reversed[20];
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::size_t length = 0;
    if (value < 0) {
        digits[length++] = '-';
    }
    while (count > 0) {
        digits[length++] = reversed[--count];
    }
    return length;
}

namespace {

void putArgument(Output& out, const FormatArg& arg, std::size_t width, bool leftJustify) {
    char digits[21];
    std::string_view narrow = arg.narrow;
    if (arg.kind == FormatArg::Kind::Number) {
        narrow = std::string_view(std::data(digits), formatNumber(arg.number, std::data(digits)));
    }
    std::size_t length = arg.kind == FormatArg::Kind::Wide ? arg.wide.size() : narrow.size();
    std::size_t padding = width > length ? width - length : 0;
    if (!leftJustify) {
        putBlanks(out, padding);
    }
    if (arg.kind == FormatArg::Kind::Wide) {
        putWide(out, arg.wide);
    } else {
        putNarrow(out, narrow);
    }
    if (leftJustify) {
        putBlanks(out, padding);
    }
}

}  // namespace

void printFormat(Output& out, std::string_view format, std::initializer_list<FormatArg> args) {
    const FormatArg* next = args.begin();
    std::size_t pos = 0;
    while (pos < format.size()) {
        std::size_t percent = format.find('%', pos);
        if (percent == std::string_view::npos) {
            putNarrow(out, format.substr(pos));
            break;
        }
        putNarrow(out, format.substr(pos, percent - pos));
        pos = percent + 1;
        if (pos < format.size() && format[pos] == '%') {
            putNarrow(out, "%");
            ++pos;
            continue;
        }
        bool leftJustify = false;
        if (pos < format.size() && format[pos] == '-') {
            leftJustify = true;
            ++pos;
        }
        std::size_t width = 0;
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
        if (next != args.end()) {
            putArgument(out, *next++, width, leftJustify);
        }
    }
    assert(next == args.end());
}

}  // namespace nimbrel
