#include "client/object_query.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace nimbrel {
namespace {

// Where each field of a reply lies, counted by hand from the record layouts:
// the names follow 2,050 bytes that belong to the library, and the object ID
// starts one byte after the low-level name, at an odd offset.
struct LayoutCase {
    const char* name;
    ObjectKind kind;
    std::size_t sizeHi;
    std::size_t sizeLo;
    std::size_t compression;
    std::size_t encryptionType;
    std::size_t state;  // 0: the kind has no state
};

constexpr std::size_t kHighLevelAt = 2052;
constexpr std::size_t kLowLevelAt = 4102;
constexpr std::size_t kObjIdHiAt = 4815;
constexpr std::size_t kObjIdLoAt = 4819;

const LayoutCase kLayouts[] = {
    {"backup", ObjectKind::Backup, 5124, 5128, 5421, 5441, 4832},
    {"archive", ObjectKind::Archive, 5635, 5639, 5643, 5646, 0},
};

void putInt32(unsigned char* reply, std::size_t at, std::uint32_t value) {
    // Little-endian, byte by byte, as the library lays numbers down.
    for (int i = 0; i < 4; ++i) {
        reply[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

void putText(unsigned char* reply, std::size_t at, const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        reply[at + 2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
        reply[at + 2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
    }
}

std::u16string fieldText(const WideField& field) {
    std::u16string text;
    for (std::size_t i = 0; i < field.width; ++i) {
        char16_t ch = static_cast<char16_t>(field.at[2 * i] | (field.at[2 * i + 1] << 8));
        if (ch == u'\0') {
            break;
        }
        text += ch;
    }
    return text;
}

TEST(ObjectQueryTest, ReadsEveryFieldAtItsOffset) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        auto query = std::make_unique<ObjectQuery>();
        query->kind = c.kind;
        unsigned char* reply = std::data(query->reply);
        // Every byte the program must not read carries a value of its own.
        std::memset(reply, 0xA5, sizeof query->reply);
        putText(reply, kHighLevelAt, u"/high\u0100");
        reply[kHighLevelAt + 12] = reply[kHighLevelAt + 13] = 0;
        putText(reply, kLowLevelAt, u"/low");
        reply[kLowLevelAt + 8] = reply[kLowLevelAt + 9] = 0;
        putInt32(reply, kObjIdHiAt, 0x80000001u);
        putInt32(reply, kObjIdLoAt, 0xFFFFFFFFu);
        putInt32(reply, c.sizeHi, 7);
        putInt32(reply, c.sizeLo, 0x7FFFFFFFu);
        reply[c.compression] = 2;
        reply[c.encryptionType] = 0x0C;
        if (c.state != 0) {
            reply[c.state] = 1;
        }

        const ObjectNames names = readObjectNames(*query);
        const ObjectValues object = readObjectValues(*query, c.kind);

        EXPECT_EQ(names.highLevel.at, reply + kHighLevelAt);
        EXPECT_EQ(names.highLevel.width, 1025u);
        EXPECT_EQ(fieldText(names.highLevel), u"/high\u0100");
        EXPECT_EQ(names.lowLevel.at, reply + kLowLevelAt);
        EXPECT_EQ(names.lowLevel.width, 356u);
        EXPECT_EQ(fieldText(names.lowLevel), u"/low");
        EXPECT_EQ(object.objIdHi, -2147483647);
        EXPECT_EQ(object.objIdLo, -1);
        EXPECT_EQ(object.sizeEstimateHi, 7);
        EXPECT_EQ(object.sizeEstimateLo, 2147483647);
        EXPECT_EQ(object.compression, 2);
        EXPECT_EQ(object.encryptionType, 0x0C);
        EXPECT_EQ(replyEncryptionType(*query, c.kind), 0x0C);
        EXPECT_EQ(object.state, c.state != 0 ? 1 : 0);
    }
}

TEST(ObjectQueryTest, NamesWithoutNulAreTheirWholeFields) {
    auto query = std::make_unique<ObjectQuery>();
    query->kind = ObjectKind::Backup;
    unsigned char* reply = std::data(query->reply);
    std::memset(reply, 0, sizeof query->reply);
    // Both name fields full to their last character; the byte after the
    // low-level name (the library's) is not part of it.
    putText(reply, kHighLevelAt, std::u16string(1025, u'h'));
    putText(reply, kLowLevelAt, std::u16string(356, u'l'));
    reply[kLowLevelAt + 712] = 'x';

    const ObjectNames names = readObjectNames(*query);

    EXPECT_EQ(fieldText(names.highLevel), std::u16string(1025, u'h'));
    EXPECT_EQ(fieldText(names.lowLevel), std::u16string(356, u'l'));
}

}  // namespace
}  // namespace nimbrel
