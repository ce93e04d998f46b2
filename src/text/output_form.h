// Wide text converted once to the bytes it is written as. A survey of a
// large node writes an object line and a detail row for each of tens of
// millions of objects: each name is converted once for both.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/output.h"

namespace nimbrel {

/// Bytes in output form (ISO 8859-1, line ends as CR LF) and the number of
/// characters they stand for, which is what a field width counts.
struct OutputText {
    std::string_view bytes;
    std::size_t chars = 0;
};

/// Room, in bytes, for `chars` wide characters in output form: a line end takes two.
constexpr std::size_t outputBytesFor(std::size_t chars) {
    return 2 * chars;
}

/// Converts the wide text field of a library record at `field` (any alignment)
/// up to its NUL, and never past `width` characters, into `dest`, which has
/// room for outputBytesFor(width) bytes.
OutputText readFieldAsOutput(const unsigned char* field, std::size_t width, char* dest);

/// Converts wide text into `dest`, which has room for outputBytesFor(text.size()) bytes.
OutputText toOutputText(std::u16string_view text, char* dest);

}  // namespace nimbrel
