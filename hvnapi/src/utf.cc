/*
 * Converts text between UTF-8 bytes and 16-bit code units, both ways. The decoder is strict and
 * all-or-nothing: one bad sequence makes utf8ToUtf16 return nullopt for the whole input.
 * wideFromBytes then reads the same bytes as ISO 8859-1, so any byte string still yields text. The
 * encoder never fails: appendUtf8 joins surrogate pairs and turns any unpaired surrogate into
 * U+FFFD, and utf16ToUtf8 wraps it in a fresh string.
 */
#include "utf.h"

namespace hvnsim {

// Values below 0x10000 are stored unchecked, so callers must refuse surrogates first. For U+1F600,
// v = 0xF600, giving units 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void appendCodePoint(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    const char32_t v = codePoint - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
}

std::optional<std::u16string> utf8ToUtf16(std::string_view in) {
    // Smallest code point each sequence length may carry; anything below is
    // an overlong form, which is refused like any other malformed input.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    std::u16string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto lead = static_cast<unsigned char>(in[i]);
        char32_t cp = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            cp = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            length = 4;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of input, such as a trailing lone 0xC3, is refused; i <
        // size here, so the subtraction cannot wrap.
        if (in.size() - i < length) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(in[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        // C0 80 decodes to 0, below the 0x80 a two-byte form needs. ED A0 80 gives the surrogate
        // 0xD800. F4 90 80 80 gives 0x110000. All three are refused.
        if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::nullopt;
        }
        appendCodePoint(out, cp);
        i += length;
    }
    return out;
}

std::u16string latin1ToUtf16(std::string_view in) {
    std::u16string out;
    out.reserve(in.size());
    for (const char c : in) {
        // The cast through unsigned char keeps a byte such as 0xE9 as U+00E9 rather than a
        // sign-extended value.
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return out;
}

std::u16string wideFromBytes(std::string_view bytes) {
    // The choice covers the whole input: "caf\xC3\xA9" decodes as UTF-8, while "caf\xE9" fails and
    // is read as Latin-1, giving the same four characters.
    if (std::optional<std::u16string> decoded = utf8ToUtf16(bytes)) {
        return *decoded;
    }
    return latin1ToUtf16(bytes);
}

void appendUtf8(std::string& out, std::u16string_view in) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low unit alone, or a high
        // one not followed by a low one, falls to the U+FFFD branch.
        if (isHighSurrogate(in[i]) && i + 1 < in.size() && isLowSurrogate(in[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

std::string utf16ToUtf8(std::u16string_view in) {
    std::string out;
    appendUtf8(out, in);
    return out;
}

}  // namespace hvnsim
