#include "record_io.h"

namespace hvnsim {

// A caller that forgot the terminator would otherwise walk us through its
// whole address space; no text of the interface comes near this length.
constexpr std::size_t kLongestCallerText = 1u << 16;

bool allZero(const void* record, std::size_t offset, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (loadAt<std::uint8_t>(record, offset + i) != 0) {
            return false;
        }
    }
    return true;
}

std::u16string readWideText(const hvnChar* text) {
    return readWideField(text, 0, kLongestCallerText);
}

std::u16string readWideField(const void* record, std::size_t offset, std::size_t capacity) {
    std::u16string out;
    for (std::size_t i = 0; i < capacity; ++i) {
        const char16_t c = loadAt<char16_t>(record, offset + i * sizeof(char16_t));
        if (c == 0) {
            break;
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace hvnsim
