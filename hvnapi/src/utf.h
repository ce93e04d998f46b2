// Conversions between the UTF-8 of files and traces and the 16-bit wide text
// of the interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hvnsim {

/// Appends one code point as UTF-16, a surrogate pair above U+FFFF.
void appendCodePoint(std::u16string& out, char32_t codePoint);

/// Decodes UTF-8; nullopt for malformed, overlong, surrogate or out-of-range sequences.
std::optional<std::u16string> utf8ToUtf16(std::string_view in);

/// Decodes bytes as ISO 8859-1: each byte one character.
std::u16string latin1ToUtf16(std::string_view in);

/// Decodes bytes as UTF-8 when they are, byte for byte (ISO 8859-1) otherwise, for names
/// the system hands over as bytes (file names, arguments) that must be shown rather than
/// refused.
std::u16string wideFromBytes(std::string_view bytes);

/// Appends wide text as UTF-8; an unpaired surrogate becomes U+FFFD.
void appendUtf8(std::string& out, std::u16string_view in);

/// Returns wide text as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view in);

/// Whether a 16-bit unit is a high (leading) surrogate.
inline bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

/// Whether a 16-bit unit is a low (trailing) surrogate.
inline bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace hvnsim
