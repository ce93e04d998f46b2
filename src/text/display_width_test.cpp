/*
 * Checks displayWidth against a table of texts and their expected columns: ASCII, wide and
 * halfwidth characters, zero-width ones, the edges of a wide range and malformed UTF-8.
 */
#include "text/display_width.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbrel {
namespace {

TEST(DisplayWidthTest, CountsTheColumnsATerminalGives) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t columns;
    };
    // Malformed input takes one column per byte that begins no valid character: "a character cut
    // short" gives 3, one for a and one for each of its two stray bytes, and the overlong and
    // surrogate cases likewise give one per byte.
    const std::vector<Case> cases = {
        {"ASCII", "ledger-01", 9},
        {"Latin-1 letters, two bytes each", "B\xC3\xA9zier", 6},
        {"CJK ideographs", "\xE6\x9D\xB1\xE4\xBA\xAC", 4},          // U+6771 U+4EAC
        {"Hangul syllables", "\xEC\x84\x9C\xEC\x9A\xB8", 4},        // U+C11C U+C6B8
        {"hiragana and a Latin letter", "\xE3\x81\x82x", 3},        // U+3042
        {"fullwidth forms", "\xEF\xBC\xA1\xEF\xBC\xA2", 4},         // U+FF21 U+FF22
        {"halfwidth katakana", "\xEF\xBD\xB1", 1},                  // U+FF71
        {"a CJK ideograph beyond the BMP", "\xF0\xA0\x80\x8B", 2},  // U+2000B
        {"a pictograph", "\xF0\x9F\x98\x80", 2},                    // U+1F600
        {"a combining accent", "e\xCC\x81", 1},                     // e U+0301
        {"a zero-width space",
         "a\xE2\x80\x8B"
         "b",
         2},                                                                    // U+200B
        {"the first and last wide of a range", "\xE1\x84\x80\xE1\x85\x9F", 4},  // U+1100 U+115F
        {"just past a range", "\xE1\x85\xA0", 1},                               // U+1160
        {"a byte that begins nothing",
         "a\xFF"
         "b",
         3},
        {"a character cut short", "a\xE6\x9D", 3},
        {"an overlong form", "\xC0\xAF", 2},
        {"a surrogate in UTF-8", "\xED\xA0\x80", 3},
        {"empty", "", 0},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so every case is checked even after one fails, and the
    // message names the failing case.
    for (const Case& c : cases) {
        EXPECT_EQ(displayWidth(c.text), c.columns) << c.name;
    }
}

}  // namespace
}  // namespace nimbrel
