#include "text/output_form.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/capture.h"
#include "support/case_name.h"

namespace nimbrel {
namespace {

using testing::captureOutput;

// A record's wide text field, `width` characters wide, holding `text` and
// zeros after it, placed at an odd address as a packed record may put it.
struct FieldCase {
    const char* name;
    std::u16string text;
    std::size_t width;
    std::string expectedBytes;
    std::size_t expectedChars;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ReadFieldTest, ConvertsUpToTheNulOrTheFieldEnd) {
    const FieldCase& c = GetParam();
    std::vector<unsigned char> record(1 + 2 * c.width + 16, 0xEE);
    unsigned char* field = record.data() + 1;
    std::memset(field, 0, 2 * c.width);
    std::memcpy(field, c.text.data(), 2 * std::min(c.text.size(), c.width));
    std::vector<char> dest(outputBytesFor(c.width));

    OutputText text = readFieldAsOutput(field, c.width, dest.data());

    EXPECT_EQ(std::string(text.bytes), c.expectedBytes);
    EXPECT_EQ(text.chars, c.expectedChars);

    // Converted with a copy: the copy holds the same bytes.
    std::vector<char> first(outputBytesFor(c.width));
    std::vector<char> copy(outputBytesFor(c.width));
    text = readFieldAsOutput(field, c.width, first.data(), copy.data());
    EXPECT_EQ(std::string(text.bytes), c.expectedBytes);
    EXPECT_EQ(text.bytes.data(), first.data());
    EXPECT_EQ(std::string(copy.data(), text.bytes.size()), c.expectedBytes);
    EXPECT_EQ(text.chars, c.expectedChars);
}

// The conversion takes eight characters at a time where it can, so the
// cases put the NUL, a line end and characters without a byte on both sides
// of the eight-character marks, and at the very end of the field.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFieldTest,
    ::testing::Values(
        FieldCase{"empty", u"", 20, "", 0}, FieldCase{"seven", u"/abcdef", 20, "/abcdef", 7},
        FieldCase{"eight", u"/abcdefg", 20, "/abcdefg", 8},
        FieldCase{"nine", u"/abcdefgh", 20, "/abcdefgh", 9},
        FieldCase{"seventeen", u"/abcdefghijklmnop", 40, "/abcdefghijklmnop", 17},
        FieldCase{"fills the field without a NUL", u"/abcdefghij", 11, "/abcdefghij", 11},
        FieldCase{"fills a field of eight", u"/abcdefg", 8, "/abcdefg", 8},
        FieldCase{"cut at the field", u"/abcdefghijklmn", 9, "/abcdefgh", 9},
        FieldCase{"latin-1 letters", u"caf\u00e9 \u00ff\u0080", 20, "caf\xe9 \xff\x80", 7},
        FieldCase{"above U+00FF in the first block", u"a\u0100bcdefghij", 20, "a?bcdefghij", 11},
        FieldCase{"above U+00FF after a block", u"abcdefgh\u20acij", 20, "abcdefgh?ij", 11},
        FieldCase{"top of the range", u"abcdefgh\u8000\uffffz", 20, "abcdefgh??z", 11},
        FieldCase{"surrogate pair is two characters", u"x\U0001F600y", 20, "x??y", 4},
        FieldCase{"line end in the first block", u"/line\nend", 20, "/line\r\nend", 9},
        FieldCase{"line end after a block", u"abcdefgh\n", 20, "abcdefgh\r\n", 9},
        FieldCase{"line end last in a full field", u"abcdefg\n", 8, "abcdefg\r\n", 8},
        FieldCase{"only line ends", u"\n\n", 20, "\r\n\r\n", 2},
        FieldCase{"carriage return and tab unchanged", u"a\rb\tc", 20, "a\rb\tc", 5},
        FieldCase{"sixteen", u"/abcdefghijklmno", 40, "/abcdefghijklmno", 16},
        FieldCase{"fills a field of sixteen", u"/abcdefghijklmno", 16, "/abcdefghijklmno", 16},
        FieldCase{"thirty-three", u"/abcdefghijklmnopqrstuvwxyz012345", 40,
                  "/abcdefghijklmnopqrstuvwxyz012345", 33},
        FieldCase{"cut after sixteen", u"/abcdefghijklmnopqrstu", 18, "/abcdefghijklmnopq", 18},
        FieldCase{"tab after sixteen", u"/abcdefghijklmnop\tq", 40, "/abcdefghijklmnop\tq", 19},
        FieldCase{"control character last of sixteen", u"/abcdefghijklmn\x01x", 40,
                  "/abcdefghijklmn\x01x", 17},
        FieldCase{"line end last of sixteen", u"/abcdefghijklmn\nx", 40, "/abcdefghijklmn\r\nx",
                  17},
        FieldCase{"above U+00FF first after sixteen", u"/abcdefghijklmno\u0100x", 40,
                  "/abcdefghijklmno?x", 18},
        FieldCase{"U+000B and U+00FF in a block", u"/\u000babcdefghijklm\u00ffx", 40,
                  "/\x0b"
                  "abcdefghijklm\xffx",
                  17},
        FieldCase{"U+00FF before sixteen more", u"/abc\u00ffdefghijklmnopqrstuvwxyz", 40,
                  "/abc\xff"
                  "defghijklmnopqrstuvwxyz",
                  28},
        FieldCase{"U+8000 and U+00FF after sixteen", u"/abcdefghijklmno\u00ff\u8000\u0101x", 40,
                  "/abcdefghijklmno\xff??x", 20}),
    testing::CaseName());

// Sixteen characters at a time where it can (the block path), one at a
// time after (the plain path): both must agree on every field. Each class
// of character that the block test must tell apart is put at every lane
// position of the first three blocks, in texts of every length up to the
// field's width, and the block path's bytes and count compared with the
// plain path's alone.
TEST(ReadFieldBlockPathTest, AgreesWithThePlainPathEverywhere) {
    const char16_t classes[] = {
        u'a',    u'\0',   u'\n',   u'\r',   u'\t',     u'\x01',   u'\x0b',   u'\x1f',   u'\x20',
        u'\x7f', u'\x80', u'\xfe', u'\xff', u'\u0100', u'\u01ff', u'\u7fff', u'\u8000', u'\uffff',
    };
    constexpr std::size_t kMaxWidth = 48;
    std::size_t mismatches = 0;
    for (std::size_t width = 1; width <= kMaxWidth; ++width) {
        for (std::size_t length = 0; length <= width; ++length) {
            for (std::size_t at = 0; at < std::max<std::size_t>(length, 1); ++at) {
                for (char16_t special : classes) {
                    std::u16string text(length, u'b');
                    if (at < length) {
                        text[at] = special;
                    }
                    // At an odd address, as a packed record may put it.
                    std::vector<unsigned char> record(1 + 2 * width, 0);
                    unsigned char* field = record.data() + 1;
                    std::memcpy(field, text.data(), 2 * text.size());

                    std::vector<char> dest(outputBytesFor(width), 'X');
                    std::vector<char> copy(outputBytesFor(width), 'Y');
                    const OutputText block =
                        readFieldAsOutput(field, width, dest.data(), copy.data());
                    std::vector<char> plainDest(outputBytesFor(width), 'X');
                    std::vector<char> plainCopy(outputBytesFor(width), 'Y');
                    const OutputText plain =
                        readFieldRestAsOutput(field, width, plainDest.data(), plainCopy.data(), 0);
                    const std::string blockBytes(block.bytes);
                    const std::string plainBytes(plain.bytes);
                    const std::string blockCopy(copy.data(), block.bytes.size());
                    if (blockBytes != plainBytes || block.chars != plain.chars ||
                        blockCopy != plainBytes) {
                        ADD_FAILURE()
                            << "width " << width << ", length " << length << ", U+" << std::hex
                            << static_cast<unsigned>(special) << std::dec << " at " << at;
                        if (++mismatches == 5) {
                            return;
                        }
                    }
                }
            }
        }
    }
}

TEST(ToOutputTextTest, ConvertsEveryCharacter) {
    char dest[outputBytesFor(6)];
    OutputText text = toOutputText(u"/fs\u0394\n\u00e9", dest);
    EXPECT_EQ(std::string(text.bytes), "/fs?\r\n\xe9");
    EXPECT_EQ(text.chars, 6u);
}

}  // namespace
}  // namespace nimbrel
