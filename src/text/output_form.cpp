#include "text/output_form.h"

#include <cstring>

namespace nimbrel {

namespace {

// Appends the bytes of one character: its ISO 8859-1 byte, a line end as CR LF.
inline char* addCharBytes(char* at, char16_t ch) {
    if (ch == u'\n') {
        *at++ = '\r';
    }
    *at++ = latin1Byte(ch);
    return at;
}

}  // namespace

OutputText readFieldRestAsOutput(const unsigned char* field, std::size_t width, char* dest,
                                 char* copy, std::size_t chars) {
    char* at = dest + chars;
    char* const copied = at;
    for (; chars < width; ++chars) {
        // Through memcpy: the field may sit at any address of a packed record.
        char16_t ch;
        std::memcpy(&ch, field + sizeof ch * chars, sizeof ch);
        if (ch == u'\0') {
            break;
        }
        at = addCharBytes(at, ch);
    }
    // The copy takes the bytes of this part at once.
    if (copy != dest && at != copied) {
        std::memcpy(copy + (copied - dest), copied, static_cast<std::size_t>(at - copied));
    }
    return {std::string_view(dest, static_cast<std::size_t>(at - dest)), chars};
}

OutputText toOutputText(std::u16string_view text, char* dest) {
    char* at = dest;
    for (char16_t ch : text) {
        at = addCharBytes(at, ch);
    }
    return {std::string_view(dest, static_cast<std::size_t>(at - dest)), text.size()};
}

}  // namespace nimbrel
