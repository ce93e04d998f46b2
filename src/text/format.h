// printf-like formats with typed arguments.
//
// The program's messages are written as the format texts an administrator
// sees in the documentation ("%-25s %-20s %s\n"). An argument carries its own
// type, so a wide name, a narrow label and a 32-bit number can all stand
// behind "%s" or "%d" without any conversion through a locale.
#pragma once

#include <cstdint>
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

}  // namespace nimbrel
