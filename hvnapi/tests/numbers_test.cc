// Numbers for record fields: bases, negative values as two's complement and
// the range of each field width.
#include <gtest/gtest.h>

#include "numbers.h"
#include "support/case_name.h"

namespace {

using hvnsim::NumberFault;

// width is the field width in bits. bits is the expected value as unsigned. fault is kNone for a
// value that should parse.
struct NumberCase {
    const char* name;
    std::u16string text;
    unsigned width;
    std::uint32_t bits;
    NumberFault fault;
};

constexpr NumberFault kOk = NumberFault::kNone;
constexpr NumberFault kSyntax = NumberFault::kSyntax;
constexpr NumberFault kRange = NumberFault::kRange;

// A width of w accepts -2^(w-1) to 2^w - 1, and negatives are stored as two's complement in w
// bits. So -128 at width 8 gives 0x80, and -1 at width 16 gives 0xFFFF. Hex takes no sign, and a
// plus sign or a leading blank is a syntax fault.
const NumberCase kCases[] = {
    {"zero", u"0", 32, 0, kOk},
    {"largest_32", u"4294967295", 32, 0xFFFFFFFF, kOk},
    {"past_32", u"4294967296", 32, 0, kRange},
    {"minus_one_32", u"-1", 32, 0xFFFFFFFF, kOk},
    {"most_negative_32", u"-2147483648", 32, 0x80000000, kOk},
    {"below_most_negative_32", u"-2147483649", 32, 0, kRange},
    {"minus_zero", u"-0", 32, 0, kOk},
    {"hex_byte", u"0xFF", 8, 255, kOk},
    {"hex_past_byte", u"0x100", 8, 0, kRange},
    {"hex_upper_prefix_mixed_digits", u"0XaB", 16, 0xAB, kOk},
    {"largest_byte", u"255", 8, 255, kOk},
    {"past_byte", u"256", 8, 0, kRange},
    {"most_negative_byte", u"-128", 8, 0x80, kOk},
    {"below_most_negative_byte", u"-129", 8, 0, kRange},
    {"minus_one_16", u"-1", 16, 0xFFFF, kOk},
    {"largest_16", u"65535", 16, 0xFFFF, kOk},
    {"leading_zeros", u"007", 8, 7, kOk},
    {"huge", u"99999999999999999999999", 32, 0, kRange},
    {"huge_hex", u"0xFFFFFFFFFFFFFFFFFFFF", 32, 0, kRange},
    {"empty", u"", 32, 0, kSyntax},
    {"sign_only", u"-", 32, 0, kSyntax},
    {"prefix_only", u"0x", 32, 0, kSyntax},
    {"trailing_letter", u"12a", 32, 0, kSyntax},
    {"plus_sign", u"+5", 32, 0, kSyntax},
    {"negative_hex", u"-0x1", 32, 0, kSyntax},
    {"hex_letter_in_decimal", u"1F", 32, 0, kSyntax},
    {"leading_blank", u" 1", 32, 0, kSyntax},
};

class Numbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Numbers, Parse) {
    const NumberCase& c = GetParam();
    const hvnsim::FieldNumber got = hvnsim::parseFieldNumber(c.text, c.width);
    EXPECT_EQ(got.fault, c.fault);
    // On a fault the returned bits are not checked.
    if (c.fault == kOk) {
        EXPECT_EQ(got.bits, c.bits);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, Numbers, ::testing::ValuesIn(kCases),
                         nimbrel::testing::CaseName());

}  // namespace
