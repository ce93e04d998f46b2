/*
 * Converts 16-bit text to UTF-8, checks bytes for well-formed UTF-8, and makes typed bytes into
 * UTF-8 that is always valid. appendCodePoint is the one encoder that all three paths use.
 * appendTypedAsUtf8 first asks isValidUtf8 about the whole input, and then either copies it or
 * re-encodes every byte as its own code point.
 */
#include "text/utf8_text.h"

namespace nimbrel {

namespace {

// Picks 1 to 4 bytes by the range of the value. U+00E9 gives 0xC0|(0xE9>>6)=0xC3, then
// 0x80|(0xE9&0x3F)=0xA9. Callers in this file never pass a lone surrogate; appendUtf8 replaces
// those first.
void appendCodePoint(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isHighSurrogate(char16_t ch) {
    return ch >= 0xD800 && ch <= 0xDBFF;
}

bool isLowSurrogate(char16_t ch) {
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

// Bytes of the character whose first byte is `lead`, or 0 when no
// character begins with it.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

}  // namespace

// Each unit is handled on its own unless a high surrogate is directly followed by a low one.
void appendUtf8(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (isHighSurrogate(ch) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // Both halves are known to lie in their ranges: no difference is negative.
            const auto high = static_cast<char32_t>(ch - 0xD800u);
            const auto low = static_cast<char32_t>(text[i + 1] - 0xDC00u);
            // Example: D83D DE00 gives high 0x3D and low 0x200, so 0x10000+0xF400+0x200 is
            // U+1F600.
            appendCodePoint(out, 0x10000u + (high << 10) + low);
            // Steps past the low half that was just used.
            ++i;
        } else if (isHighSurrogate(ch) || isLowSurrogate(ch)) {
            // A half without its partner, including a high surrogate at the very end, becomes
            // U+FFFD.
            appendCodePoint(out, 0xFFFD);
        } else {
            appendCodePoint(out, ch);
        }
    }
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = sequenceLength(lead);
        // Rejects a lead that starts no character, and a sequence cut short by the end of the
        // input.
        if (length == 0 || i + length > bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        // The lead alone cannot rule out these forms. Only the second byte's narrower range does,
        // for leads E0, ED, F0 and F4.
        if (length > 1) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            // Overlong forms, surrogates and values past U+10FFFF.
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
                (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

void appendTypedAsUtf8(std::string& out, std::string_view bytes) {
    // The decision is all or nothing. One bad byte anywhere makes every byte re-encoded, including
    // sequences that were valid UTF-8 on their own.
    if (isValidUtf8(bytes)) {
        out += bytes;
        return;
    }
    for (char byte : bytes) {
        // Byte 0xF6 becomes U+00F6, encoded as C3 B6.
        appendCodePoint(out, static_cast<unsigned char>(byte));
    }
}

}  // namespace nimbrel
