// How many columns of a terminal a text takes: a character of the East
// Asian wide or fullwidth ranges takes two, a combining mark or a
// zero-width character none, any other one.
#pragma once

#include <cstddef>
#include <string_view>

namespace nimbrel {

/// Columns that the character `cp` takes on a terminal: 0, 1 or 2.
std::size_t columnsOf(char32_t cp);

/// Columns that UTF-8 text takes on a terminal; each byte that begins no
/// valid character takes one, as a replacement character.
std::size_t displayWidth(std::string_view utf8);

}  // namespace nimbrel
