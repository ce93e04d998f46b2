#include "client/file_space_query.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace nimbrel {
namespace {

using namespace std::string_literals;

// Where the fields of a file space reply lie, counted by hand from its
// layout: the name right after the structure version, the type after the
// name's 1,025 characters, the Unicode flag after the type's 303.
constexpr std::size_t kNameAt = 2;
constexpr std::size_t kTypeAt = 2052;
constexpr std::size_t kUnicodeAt = 2658;

void putText(unsigned char* reply, std::size_t at, const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        reply[at + 2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
        reply[at + 2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
    }
}

struct ReplyCase {
    const char* name;
    std::u16string nameField;  // written with a NUL after it when it leaves room
    std::u16string typeField;
    unsigned char unicodeBytes[4];
    std::u16string expectedName;
    std::u16string expectedType;
    bool expectedUnicode;
};

TEST(FileSpaceQueryTest, ReadsNameTypeAndFlag) {
    const ReplyCase cases[] = {
        {"plain", u"/fs1", u"API:ONE", {1, 0, 0, 0}, u"/fs1", u"API:ONE", true},
        {"flag zero", u"/fs2", u"UNIX", {0, 0, 0, 0}, u"/fs2", u"UNIX", false},
        {"flag in its top byte", u"/", u"API:", {0, 0, 0, 0x80}, u"/", u"API:", true},
        {"wide characters",
         u"/\u20ac\u00e9",
         u"API:\u0100",
         {1, 0, 0, 0},
         u"/\u20ac\u00e9",
         u"API:\u0100",
         true},
        {"fields without NUL",
         std::u16string(1025, u'n'),
         std::u16string(303, u't'),
         {0, 1, 0, 0},
         std::u16string(1025, u'n'),
         std::u16string(303, u't'),
         true},
        {"empty", u"", u"", {0, 0, 0, 0}, u"", u"", false},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto query = std::make_unique<FileSpaceQuery>();
        unsigned char* reply = std::data(query->reply);
        // The library's own bytes and everything past each NUL carry a value of their own.
        std::memset(reply, 0x5A, sizeof query->reply);
        putText(reply, kNameAt, c.nameField + (c.nameField.size() < 1025 ? u"\0"s : u""s));
        putText(reply, kTypeAt, c.typeField + (c.typeField.size() < 303 ? u"\0"s : u""s));
        std::memcpy(reply + kUnicodeAt, std::data(c.unicodeBytes), 4);

        const FileSpaceFields fs = readFileSpace(*query);

        EXPECT_EQ(fs.name, c.expectedName);
        EXPECT_EQ(fs.type, c.expectedType);
        EXPECT_EQ(fs.unicode, c.expectedUnicode);
    }
}

}  // namespace
}  // namespace nimbrel
