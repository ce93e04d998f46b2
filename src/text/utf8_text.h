// UTF-8, the encoding of the outputs that follow Linux conventions (the
// fleet's summaries and table, and a node's outcome that feeds them), as
// opposed to the report's ISO 8859-1.
#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

/// Appends wide text as UTF-8: a surrogate pair becomes one character, a
/// surrogate without its partner becomes U+FFFD.
void appendUtf8(std::string& out, std::u16string_view text);

/// The UTF-8 byte order mark, which some editors put at the start of a
/// text file: no part of its text.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// Appends bytes as they were typed when they are valid UTF-8; otherwise
/// each byte as the character of its value (ISO 8859-1), so that the result
/// is always valid UTF-8.
void appendTypedAsUtf8(std::string& out, std::string_view bytes);

/// Whether `bytes` are valid UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);

}  // namespace nimbrel
