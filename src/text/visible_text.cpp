/*
 * Makes text safe to show on a terminal. It first turns the text into valid UTF-8 through
 * appendTypedAsUtf8, then walks the bytes, writing named escapes for TAB, LF, CR and backslash and
 * hex escapes for the other C0 controls, DEL and C1 controls.
 */
#include "text/visible_text.h"

#include "text/utf8_text.h"

namespace nimbrel {

namespace {

void appendHexEscape(std::string& out, unsigned char code) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[code >> 4];
    out += kDigits[code & 0x0F];
}

}  // namespace

void appendVisible(std::string& out, std::string_view text) {
    std::string utf8;
    appendTypedAsUtf8(utf8, text);
    // Working on the valid UTF-8 means a C1 control can only appear as 0xC2 followed by 0x80 to
    // 0x9F.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\\') {
            // Doubling the backslash keeps typed "\x1B" apart from an escape: it shows as "\\x1B".
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Example: ESC (0x1B) gives "\x1B".
            appendHexEscape(out, byte);
        } else if (byte == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            // U+0080 to U+009F: in valid UTF-8 a second byte is 0x80 or more.
            appendHexEscape(out, static_cast<unsigned char>(utf8[++i]));
        } else {
            // Bytes of multibyte characters, and 0xC2 followed by 0xA0 or more (such as NBSP),
            // pass through as they are.
            out += static_cast<char>(byte);
        }
    }
}

std::string visibleText(std::string_view text) {
    std::string out;
    appendVisible(out, text);
    return out;
}

}  // namespace nimbrel
