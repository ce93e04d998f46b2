#include "text/wide_text.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace nimbrel {
namespace {

TEST(WidenBytesTest, EachByteBecomesTheCharacterOfItsValue) {
    char16_t dest[8];
    std::size_t length = widenBytes("a\xe9\xc3\xa9\xff", dest, 7);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(std::u16string_view(dest, length), u"a\u00e9\u00c3\u00a9\u00ff");
    EXPECT_EQ(dest[5], u'\0');
}

TEST(WidenBytesTest, StopsAtTheLimitAndTerminates) {
    char16_t dest[4];
    EXPECT_EQ(widenBytes("abcdef", dest, 3), 3u);
    EXPECT_EQ(std::u16string_view(dest), u"abc");
}

// A record field as the library leaves it: little-endian 16-bit characters
// at an odd address, to show that nothing relies on alignment.
struct FieldCase {
    std::u16string content;  // written into the field, then a NUL if there is room
    std::size_t width;
    std::u16string expected;
};

TEST(ReadWideFieldTest, ReadsUpToNulAndNeverPastTheField) {
    const FieldCase cases[] = {
        {u"abc", 8, u"abc"},
        {u"", 8, u""},
        {u"abcdefgh", 8, u"abcdefgh"},  // fills the field: no NUL, taken whole
        {u"ab\u0394", 4, u"ab\u0394"},
    };
    for (const FieldCase& c : cases) {
        std::vector<unsigned char> record(1 + c.width * 2 + 4, 0xAB);  // 0xAB past the field
        unsigned char* field = record.data() + 1;
        std::memset(field, 0, c.width * 2);
        std::memcpy(field, c.content.data(), c.content.size() * 2);
        std::vector<char16_t> dest(c.width + 1, u'#');
        std::size_t length = readWideField(field, c.width, dest.data());
        EXPECT_EQ(std::u16string_view(dest.data(), length), c.expected);
        EXPECT_EQ(dest[length], u'\0');
    }
}

TEST(WideViewTest, BoundedByCapacity) {
    const char16_t full[3] = {u'a', u'b', u'c'};
    EXPECT_EQ(wideView(full, 3), u"abc");
    EXPECT_EQ(wideView(u"ab\0cd", 5), u"ab");
}

}  // namespace
}  // namespace nimbrel
