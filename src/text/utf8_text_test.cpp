/*
 * Table-driven tests of appendUtf8, isValidUtf8 and appendTypedAsUtf8. The cases sit at the edges
 * of the encoding's length ranges, and include unpaired surrogates, overlong forms, surrogate
 * encodings, values past U+10FFFF and truncated input.
 */
#include "text/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbrel {
namespace {

TEST(Utf8Test, WideTextBecomesUtf8) {
    struct Case {
        std::u16string text;
        std::string expected;
    };
    // U+07FF and U+0800 sit on either side of the switch from two bytes to three, and U+10FFFF is
    // the largest value four bytes may encode.
    const Case cases[] = {
        {u"plain", "plain"},
        {u"caf\u00e9", "caf\xc3\xa9"},
        {u"\u20ac", "\xe2\x82\xac"},
        {u"\u07ff\u0800", "\xdf\xbf\xe0\xa0\x80"},
        {u"x\U0001F600y", "x\xf0\x9f\x98\x80y"},
        {u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
        {u"a\xd800"
         u"b",
         "a\xef\xbf\xbd"
         "b"},                        // a high surrogate alone
        {u"\xdc00", "\xef\xbf\xbd"},  // a low surrogate alone
        {u"\xd83d", "\xef\xbf\xbd"},  // a pair cut at the end
        {u"tab\tline\n", "tab\tline\n"},
    };
    for (const Case& c : cases) {
        // Starting with "<" shows that appendUtf8 appends to what out holds rather than replacing
        // it.
        std::string out = "<";
        appendUtf8(out, c.text);
        EXPECT_EQ(out, "<" + c.expected);
    }
}

TEST(Utf8Test, TypedBytesStayWhenValidElseAreTakenAsLatin1) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string expected;
    };
    // Each invalid case expects every byte re-encoded as the character of its value, so a rejected
    // input always doubles each byte of 0x80 and above.
    const Case cases[] = {
        {"node1", true, "node1"},
        {"n\xc3\xb6"
         "de",
         true,
         "n\xc3\xb6"
         "de"},
        {"n\xf6"
         "de",
         false,
         "n\xc3\xb6"
         "de"},                                   // ISO 8859-1 as typed on an old terminal
        {"\xc0\xaf", false, "\xc3\x80\xc2\xaf"},  // an overlong '/'
        {"\xed\xa0\x80", false, "\xc3\xad\xc2\xa0\xc2\x80"},              // a surrogate
        {"\xe2\x82", false, "\xc3\xa2\xc2\x82"},                          // cut short
        {"\xf4\x90\x80\x80", false, "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},  // past U+10FFFF
        {"\xf0\x9f\x98\x80", true, "\xf0\x9f\x98\x80"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        // Validity is checked separately, so a wrong verdict is told apart from a wrong
        // conversion.
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
        std::string out;
        appendTypedAsUtf8(out, c.bytes);
        EXPECT_EQ(out, c.expected) << c.bytes;
    }
}

}  // namespace
}  // namespace nimbrel
