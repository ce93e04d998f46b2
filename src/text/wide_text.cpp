/*
 * Copies text into caller-provided 16-bit buffers and views such buffers. Each function is bounded
 * by a limit or width, and the copying ones always write a terminating NUL.
 */
#include "text/wide_text.h"

#include <cstring>

namespace nimbrel {

std::size_t widenBytes(std::string_view bytes, char16_t* dest, std::size_t limit) {
    std::size_t length = 0;
    for (; length < bytes.size() && length < limit; ++length) {
        // Each byte becomes the character of its value, so 0xE9 becomes U+00E9.
        dest[length] = static_cast<unsigned char>(bytes[length]);
    }
    // Written even when the limit stops the loop, so dest needs limit + 1 slots.
    dest[length] = u'\0';
    return length;
}

std::size_t readWideField(const unsigned char* field, std::size_t width, char16_t* dest) {
    std::size_t length = 0;
    // Character by character through memcpy: the field may sit at any
    // address of a packed record.
    for (; length < width; ++length) {
        char16_t ch;
        // The units are read in host byte order.
        std::memcpy(&ch, field + 2 * length, sizeof ch);
        if (ch == u'\0') {
            break;
        }
        dest[length] = ch;
    }
    dest[length] = u'\0';
    return length;
}

std::u16string_view wideView(const char16_t* text, std::size_t capacity) {
    std::size_t length = 0;
    // Stops at capacity when the buffer holds no NUL.
    while (length < capacity && text[length] != u'\0') {
        ++length;
    }
    return std::u16string_view(text, length);
}

}  // namespace nimbrel
