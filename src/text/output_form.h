// Wide text converted once to the bytes it is written as. A survey of a
// large node writes an object line and a detail row for each of tens of
// millions of objects: each name is converted once for both.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/output.h"

namespace nimbrel {

/// Bytes in output form (ISO 8859-1, line ends as CR LF) and the number of
/// characters they stand for, which is what a field width counts.
struct OutputText {
    std::string_view bytes;
    std::size_t chars = 0;
};

/// Room, in bytes, for `chars` wide characters in output form: a line end takes two.
constexpr std::size_t outputBytesFor(std::size_t chars) {
    return 2 * chars;
}

/// Converts the rest of a field from character `chars` on, its bytes so far
/// in `dest` and `copy` (see readFieldAsOutput): one character at a time.
OutputText readFieldRestAsOutput(const unsigned char* field, std::size_t width, char* dest,
                                 char* copy, std::size_t chars);

/// Converts the wide text field of a library record at `field` (any alignment)
/// up to its NUL, and never past `width` characters, into `dest` and the same
/// bytes into `copy`, each with room for outputBytesFor(width) bytes: an
/// object's name goes to its line and its row in one pass. Inline, as two
/// names of every reported object pass through it.
inline OutputText readFieldAsOutput(const unsigned char* field, std::size_t width, char* dest,
                                    char* copy) {
    std::size_t chars = 0;
#if defined(__SSE2__)
    // Sixteen characters at a time up to the first block holding one that
    // is not plainly its own byte: the NUL, a line end, one above U+00FF, and
    // the rare control characters below the line end and U+00FF itself,
    // which are simply left to the path one by one. The loads stay inside
    // the field; the stores inside `dest` and `copy`, whose room for two
    // bytes per character covers the sixteen bytes of the last block.
    //
    // The test is made on the packed bytes: packing with signed-to-unsigned
    // saturation (packus) turns a character above U+00FF into 0xFF, or into
    // 0x00 from U+8000 on, and both of those are taken as not plain. The
    // bytes that are not plain, 0xFF and 0x00 to 0x0A, are one run of
    // twelve when counted round: plus one, wrapping, they are 0 to 11, and
    // only they. A saturating addition (adds_epu8) of 0x74 then leaves them
    // below 0x80 and lifts every plain byte to 0x80 or above, so that the
    // top bits (movemask) are the mask of the plain bytes, without a
    // compare. The first byte that is not plain is found by counting the
    // trailing zeros of the inverted mask.
    const __m128i one = _mm_set1_epi8(1);
    const __m128i lift = _mm_set1_epi8(0x74);
    // Counted by the start of the block against the start of the last one
    // that fits, so that the loop keeps one count. Four blocks to a turn of
    // the loop where the compiler can: most names end within sixty-four
    // characters, and the test for the last block of the field is then
    // made once for the four. (An unoptimised build takes the loop as it
    // is, and would warn of the request.)
#if defined(__GNUC__) && !defined(__clang__) && defined(__OPTIMIZE__)
#pragma GCC unroll 4
#endif
    for (const std::size_t last = width - 16; width >= 16 && chars <= last; chars += 16) {
        const auto* from = reinterpret_cast<const __m128i*>(field + sizeof(char16_t) * chars);
        const __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(from), _mm_loadu_si128(from + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + chars), bytes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + chars), bytes);
        const __m128i plain = _mm_adds_epu8(_mm_add_epi8(bytes, one), lift);
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(plain));
        if (mask != 0xFFFF) {
            // Never of zero: the mask has 16 bits, its complement the
            // upper ones set, so the built-in needs no guard for it.
            chars += static_cast<unsigned>(__builtin_ctz(~mask));
            // Most names end here, at their NUL.
            char16_t ch;
            std::memcpy(&ch, field + sizeof ch * chars, sizeof ch);
            if (ch == u'\0') {
                return {std::string_view(dest, chars), chars};
            }
            break;
        }
    }
#endif
    return readFieldRestAsOutput(field, width, dest, copy, chars);
}

/// Converts the field into `dest` alone.
inline OutputText readFieldAsOutput(const unsigned char* field, std::size_t width, char* dest) {
    return readFieldAsOutput(field, width, dest, dest);
}

/// Converts wide text into `dest`, which has room for outputBytesFor(text.size()) bytes.
OutputText toOutputText(std::u16string_view text, char* dest);

}  // namespace nimbrel
