// Wide text (16-bit characters) as the library and the program exchange it.
#pragma once

#include <cstddef>
#include <string_view>

namespace nimbrel {

/// A wide text field of a packed library record, as the library left it:
/// where it starts (at any address) and how many characters wide it is. It
/// may hold a NUL before its end, or none.
struct WideField {
    const unsigned char* at = nullptr;
    std::size_t width = 0;
};

/// Copies `bytes` into `dest` one byte per character (byte b becomes U+00bb),
/// at most `limit` characters, and ends it with a NUL; returns the length.
/// `dest` has room for `limit` + 1 characters.
std::size_t widenBytes(std::string_view bytes, char16_t* dest, std::size_t limit);

/// Copies the wide text field of a library record at `field` into `dest`: up
/// to its NUL, and never past `width` characters, so a field without a NUL is
/// taken whole. `dest` has room for `width` + 1 characters; returns the length.
std::size_t readWideField(const unsigned char* field, std::size_t width, char16_t* dest);

/// The text up to the first NUL of a NUL-terminated wide buffer of `capacity` characters.
std::u16string_view wideView(const char16_t* text, std::size_t capacity);

}  // namespace nimbrel
