/*
 * Checks how the object label functions map raw byte values to the words printed in reports.
 */
#include "report/object_labels.h"

#include <gtest/gtest.h>

namespace nimbrel {
namespace {

TEST(ObjectLabelsTest, EncryptionBits) {
    struct Case {
        std::uint8_t byte;
        const char* label;
    };
    // 0x0C and 0xFF have the 0x08 bit set along with others and still read AES; 0xF7 has every bit
    // but 0x08 and reads DES.
    const Case cases[] = {
        {0x04, "DES_56BIT"}, {0x0C, "AES_128BIT"}, {0x08, "AES_128BIT"},
        {0x00, "DES_56BIT"}, {0xFF, "AES_128BIT"}, {0xF7, "DES_56BIT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encryptionLabel(c.byte), c.label) << int(c.byte);
    }
}

TEST(ObjectLabelsTest, CompressionAndState) {
    EXPECT_EQ(compressionLabel(0), "UNKNOWN");
    EXPECT_EQ(compressionLabel(1), "YES");
    EXPECT_EQ(compressionLabel(2), "NO");
    EXPECT_EQ(compressionLabel(3), "UNKNOWN");
    EXPECT_EQ(stateLabel(0), "I");
    EXPECT_EQ(stateLabel(1), "A");
    EXPECT_EQ(stateLabel(2), "I");
}

}  // namespace
}  // namespace nimbrel
