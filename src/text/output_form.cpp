#include "text/output_form.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

OutputText readFieldAsOutput(const unsigned char* field, std::size_t width, char* dest) {
    char* at = dest;
    std::size_t chars = 0;
#if defined(__SSE2__)
    // Eight characters at a time up to the first one that is not a plain
    // ISO 8859-1 character: the NUL, a line end or one above U+00FF. The
    // loads stay inside the field; the stores inside `dest`, whose room for
    // two bytes per character covers the eight bytes of the last block.
    const __m128i nul = _mm_setzero_si128();
    const __m128i lineEnd = _mm_set1_epi16(u'\n');
    while (chars + 8 <= width) {
        const __m128i block =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + sizeof(char16_t) * chars));
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, nul), _mm_cmpeq_epi16(block, lineEnd)),
                         _mm_cmpgt_epi16(_mm_srli_epi16(block, 8), nul));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(block, block));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
        if (mask != 0) {
            const std::size_t plain = static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
            at += plain;
            chars += plain;
            break;
        }
        at += 8;
        chars += 8;
    }
#endif
    // One by one from the first character that needs it, to the end.
    for (; chars < width; ++chars) {
        // Through memcpy: the field may sit at any address of a packed record.
        char16_t ch;
        std::memcpy(&ch, field + sizeof ch * chars, sizeof ch);
        if (ch == u'\0') {
            break;
        }
        at = addCharBytes(at, ch);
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
