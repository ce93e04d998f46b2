// Lexing of one inventory line: quoting, escapes, comments and the faults
// with their columns.
#include <gtest/gtest.h>

#include <vector>

#include "line_lexer.h"
#include "support/case_name.h"
#include "utf.h"

namespace {

using hvnsim::LexedLine;
using hvnsim::lexLine;

// One expected key and value in UTF-16, in the order the lexer yields them.
struct Field {
    std::u16string key;
    std::u16string value;
};

// line is UTF-8 source text. directive is empty for a line with no directive, as in comment_only
// and empty.
struct GoodLine {
    const char* name;
    std::string line;
    std::u16string directive;
    std::vector<Field> fields;
};

const GoodLine kGoodLines[] = {
    {"plain", "node name=quillmere", u"node", {{u"name", u"quillmere"}}},
    {"blanks_and_comment",
     " \tbackup   hl=/a\tll=/b  # the rest is ignored",
     u"backup",
     {{u"hl", u"/a"}, {u"ll", u"/b"}}},
    {"crlf_line_end", "node name=x\r", u"node", {{u"name", u"x"}}},
    {"quoted_blank", "text rc=1 text=\"a b\"", u"text", {{u"rc", u"1"}, {u"text", u"a b"}}},
    {"quoted_empty", "text text=\"\"", u"text", {{u"text", u""}}},
    {"simple_escapes", R"(x v="\\ \" \t \n \r")", u"x", {{u"v", u"\\ \" \t \n \r"}}},
    {"hex_escapes",
     R"(x v="\x41\xe9\u20AC\U0001F600")",
     u"x",
     {{u"v", u"A\u00E9\u20AC\xD83D\xDE00"}}},
    {"lone_surrogate_by_u", R"(x v="\uD800z")", u"x", {{u"v", u"\xD800z"}}},
    {"hash_inside_quotes", "x v=\"a#b\"", u"x", {{u"v", u"a#b"}}},
    {"hash_ends_bare_value", "x v=a#b", u"x", {{u"v", u"a"}}},
    {"backslash_is_plain_when_bare", R"(x ll=\*)", u"x", {{u"ll", u"\\*"}}},
    {"equals_inside_value", "x v=a=b", u"x", {{u"v", u"a=b"}}},
    {"quote_then_comment", "x v=\"a\"# c", u"x", {{u"v", u"a"}}},
    {"utf8_bare", "x v=\xC3\xA9t\xC3\xA9", u"x", {{u"v", u"\u00E9t\u00E9"}}},
    {"directive_only", "library", u"library", {}},
    {"comment_only", "   # nothing here", u"", {}},
    {"empty", "", u"", {}},
    {"repeated_key_kept_for_parser", "x a=1 a=2", u"x", {{u"a", u"1"}, {u"a", u"2"}}},
};

class LexerGood : public ::testing::TestWithParam<GoodLine> {};

TEST_P(LexerGood, Fields) {
    const GoodLine& c = GetParam();
    LexedLine out;
    std::string fault;
    // utf8ToUtf16 is dereferenced directly, so each line here must be valid UTF-8. The fault text
    // is printed if lexing fails.
    ASSERT_TRUE(lexLine(*hvnsim::utf8ToUtf16(c.line), out, fault)) << fault;
    EXPECT_EQ(out.directive, c.directive);
    ASSERT_EQ(out.fields.size(), c.fields.size());
    // Each field is compared by position, and the index is printed with any mismatch.
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
        EXPECT_EQ(out.fields[i].key, c.fields[i].key) << i;
        EXPECT_EQ(out.fields[i].value, c.fields[i].value) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, LexerGood, ::testing::ValuesIn(kGoodLines),
                         nimbrel::testing::CaseName());

struct BadLine {
    const char* name;
    std::string line;
    std::string fault;
};

// Columns count from 1. For `node name="\q"` the opening quote is column 11 and the backslash
// column 12, which is where every escape fault in a value starting at column 11 points. "node
// name" gets column 6, where the key starts. "\"node\"" gets column 1.
const BadLine kBadLines[] = {
    {"field_without_directive", "name=x", "expected a directive word at column 1"},
    {"quote_in_directive", "\"node\" name=x", "expected a directive word at column 1"},
    {"key_without_value", "node name", "expected key=value at column 6"},
    {"empty_key", "node =x", "missing key at column 6"},
    {"empty_bare_value", "node name=", "missing value at column 6"},
    {"empty_bare_value_before_blank", "node name= type=x", "missing value at column 6"},
    {"unterminated_quote", "node name=\"abc", "unterminated quoted value at column 11"},
    {"text_after_quote", "node name=\"a\"b", "text after closing quote at column 14"},
    {"quote_in_bare_value", "node name=a\"b", "quote inside a bare value at column 12"},
    {"unknown_escape", R"(node name="\q")", "bad escape at column 12"},
    {"short_hex_escape", R"(node name="\x4")", "bad escape at column 12"},
    {"short_u_escape", R"(node name="\u12")", "bad escape at column 12"},
    {"nul_by_x", R"(node name="\x00")", "NUL character in a value at column 12"},
    {"nul_by_u", R"(node name="\u0000")", "NUL character in a value at column 12"},
    {"U_beyond_unicode", R"(node name="\U00110000")", "bad escape at column 12"},
    {"U_surrogate", R"(node name="\U0000D800")", "bad escape at column 12"},
    {"backslash_at_end", R"(node name="ab\)", "bad escape at column 14"},
    {"quote_in_key", "node na\"me=x", "expected key=value at column 6"},
};

class LexerBad : public ::testing::TestWithParam<BadLine> {};

TEST_P(LexerBad, Fault) {
    const BadLine& c = GetParam();
    LexedLine out;
    std::string fault;
    // Only the result and the fault text are checked. Whatever was put in `out` is not examined.
    EXPECT_FALSE(lexLine(*hvnsim::utf8ToUtf16(c.line), out, fault));
    EXPECT_EQ(fault, c.fault);
}

INSTANTIATE_TEST_SUITE_P(Lines, LexerBad, ::testing::ValuesIn(kBadLines),
                         nimbrel::testing::CaseName());

}  // namespace
