// File space patterns: `*` any run (also none), `?` one character, the rest
// literal and case-sensitive.
#include <gtest/gtest.h>

#include "support/case_name.h"
#include "wildcard.h"

namespace {

// One table row: whether fsName matches the whole pattern, not just a part of it.
struct MatchCase {
    const char* name;
    std::u16string pattern;
    std::u16string fsName;
    bool matches;
};

// Rows pin the harder paths: a star that must give characters back ("*ab" on "/aab", "*a*a*" on
// "/banana"), a "?" that needs exactly one character even after a star, an empty pattern matching
// only an empty name, and no folding of case or of accents.
const MatchCase kCases[] = {
    {"star_any", u"*", u"/HVN4SRB", true},
    {"star_empty", u"*", u"", true},
    {"empty_empty", u"", u"", true},
    {"empty_against_name", u"", u"/a", false},
    {"literal", u"/HVN4SRB", u"/HVN4SRB", true},
    {"case_differs", u"/hvn4srb", u"/HVN4SRB", false},
    {"prefix_star", u"/HVN*", u"/HVN4SRB", true},
    {"star_matches_nothing", u"/HVN*", u"/HVN", true},
    {"star_suffix", u"*SRB", u"/HVN4SRB", true},
    {"star_suffix_extra", u"*SRB", u"/HVN4SRBX", false},
    {"question_one", u"/?ome", u"/home", true},
    {"question_needs_one", u"/?ome", u"/ome", false},
    {"question_at_end_missing", u"/h?", u"/h", false},
    {"question_at_end", u"/h?", u"/hx", true},
    {"question_extra", u"/h?", u"/hxy", false},
    {"star_slash_star", u"*/*", u"/payroll", true},
    {"stars_backtrack", u"*a*a*", u"/banana", true},
    {"stars_too_many", u"*a*a*a*a", u"/banana", false},
    {"star_retry", u"*ab", u"/aab", true},
    {"double_star_empty", u"**", u"", true},
    {"star_question_empty", u"*?", u"", false},
    {"star_question_one", u"*?", u"/", true},
    {"latin1_prefix", u"/donn\u00E9es*", u"/donn\u00E9es/\u00E9t\u00E9", true},
    {"latin1_not_folded", u"/donnees*", u"/donn\u00E9es", false},
    {"above_latin1", u"/x\u20AC", u"/x\u20AC", true},
    {"three_stars", u"/a*b*c", u"/aXbYbZc", true},
    {"three_stars_missing_end", u"/a*b*c", u"/aXbYbZ", false},
};

class Wildcard : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Wildcard, Match) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(hvnsim::wildcardMatch(c.pattern, c.fsName), c.matches);
}

// Each row becomes its own test instance, so one failing pattern does not hide the others.
INSTANTIATE_TEST_SUITE_P(Patterns, Wildcard, ::testing::ValuesIn(kCases),
                         nimbrel::testing::CaseName());

}  // namespace
