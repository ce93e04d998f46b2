#include "text/visible_text.h"

#include <gtest/gtest.h>

namespace nimbrel {
namespace {

struct VisibleCase {
    const char* name;
    std::string text;
    std::string shown;
};

// Each control character of C0, DEL and C1 shown as an escape, at the
// edges of their ranges; what is next to them shown as it is.
TEST(VisibleTextTest, EscapesEveryControlCharacterAndNothingElse) {
    const VisibleCase cases[] = {
        {"plain", "ledger-01", "ledger-01"},
        {"escape sequence", "\x1b]0;owned\x07\x1b[2J", "\\x1B]0;owned\\x07\\x1B[2J"},
        {"NUL and unit separator", std::string("a\0b\x1f", 4), "a\\x00b\\x1F"},
        {"space and tilde stay", " ~", " ~"},
        {"DEL", "x\x7fy", "x\\x7Fy"},
        {"tab and line ends", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"backslash doubled", "back\\x1B", "back\\\\x1B"},
        {"C1 first and last", "\xc2\x80\xc2\x9b\xc2\x9f", "\\x80\\x9B\\x9F"},
        {"NBSP and e-acute stay", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
        {"wide characters stay", "\xe6\x97\xa5\xf0\x9f\x98\x80", "\xe6\x97\xa5\xf0\x9f\x98\x80"},
        // Not UTF-8: each byte is the character of its value, so the CSI
        // byte is a C1 control and 0xE9 an e-acute.
        {"ISO 8859-1 bytes", "caf\xe9\x9b", "caf\xc3\xa9\\x9B"},
    };
    for (const VisibleCase& c : cases) {
        EXPECT_EQ(visibleText(c.text), c.shown) << c.name;
    }
}

TEST(VisibleTextTest, AppendsToWhatIsThere) {
    std::string out = "node: ";
    appendVisible(out, "\x1b");
    EXPECT_EQ(out, "node: \\x1B");
}

}  // namespace
}  // namespace nimbrel
