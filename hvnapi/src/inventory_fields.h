// Typed access to the fields of one lexed inventory line, reporting faults
// the way the parser words them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "line_lexer.h"

namespace hvnsim {

/// A fault on the line being parsed; thrown and caught inside the parser only.
struct LineFault {
    std::string message;
};

/// Throws for the first key that `allowed` lacks or that appears a second time.
void checkKeys(const LexedLine& line, std::initializer_list<std::string_view> allowed);

/// The value of a key, or null when the line lacks it.
const std::u16string* findValue(const LexedLine& line, std::string_view key);

/// The value of a required key; throws when the line lacks it.
const std::u16string& requireValue(const LexedLine& line, std::string_view key);

/// The text of a key, or `fallback` when the line lacks it.
std::u16string textOr(const LexedLine& line, std::string_view key, std::u16string_view fallback);

/// The number of a key for a field of `width` bits, or `fallback` when the line lacks it.
std::uint32_t numberOr(const LexedLine& line, std::string_view key, unsigned width,
                       std::uint32_t fallback);

/// The number of a required key for a field of `width` bits.
std::uint32_t requireNumber(const LexedLine& line, std::string_view key, unsigned width);

/// Text in double quotes, as fault messages show a value, key or word.
std::string quoted(std::u16string_view text);

/// ASCII text in double quotes.
std::string quoted(std::string_view text);

/// Whether wide text holds exactly the ASCII text `ascii`.
bool sameText(std::u16string_view wide, std::string_view ascii);

}  // namespace hvnsim
