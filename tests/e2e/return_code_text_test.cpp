// The library's texts for return codes, end to end: whatever text the
// library gives, within its limit of 1,023 characters, is printed whole in
// the message of each place that prints one, one byte per character, with
// '?' for a character above U+00FF and nothing read as a format; a library
// that fills all 1,026 characters of the buffer with no NUL has its text
// cut at 1,025.
#include <gtest/gtest.h>

#include "support/expected.h"
#include "support/library_calls.h"
#include "support/messages.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

// A node without file spaces: a run goes from sign-on to sign-off.
const std::string kServer =
    "admin id=boss password=s3cret\n"
    "node name=textnode\n";

/// A place that prints a return-code text: the failed call it injects, what
/// the console shows before the message, and the library calls of the run.
struct Place {
    const char* name;
    std::string fault;  // the `fail` line, for code 4711
    std::string before;
    std::string message;
    Calls calls;
};

const Place kPlaces[] = {
    {"SetUp",
     "fail op=hvnSetUp call=1 rc=4711\n",
     kBanner,
     kSetUpFailed,
     {"hvnGetLibraryVersion", "hvnSetUp", "hvnReturnCodeText", "hvnTearDown"}},
    {"SignOn", "fail op=hvnInitEx call=1 rc=4711\n", kBanner, kSignOnFailed,
     joined({kSignOn, kFailurePath})},
    {"SignOff", "fail op=hvnTerminate call=1 rc=4711\n", kBanner + kTableHead + "\r\n\r\n",
     kSignOffFailed,
     joined({kSignOn, query(0), {"hvnTerminate", "hvnReturnCodeText", "hvnTearDown"}})},
};

/// A text as the inventory gives it, and the bytes the console must show.
struct Text {
    const char* name;
    std::string inventory;  // the `text` line(s) and any further fault
    std::string printed;
};

std::string textLine(const std::string& quoted) {
    return "text rc=4711 text=\"" + quoted + "\"\n";
}

std::string repeated(const std::string& unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

// The longest text the library gives: 1,023 characters and its NUL; the
// first and the last characters are marked so that a cut shows.
const std::string kLongest = "<" + std::string(1021, 'x') + ">";

const Text kTexts[] = {
    {"Longest", textLine(kLongest), kLongest},
    // The library cuts a longer text to its 1,023 characters itself.
    {"CutByTheLibrary", textLine(kLongest + std::string(976, 'y')), kLongest},
    {"LongestAboveLatin1", textLine(repeated("\\u0394", 1023)), std::string(1023, '?')},
    // U+1F600 comes as two 16-bit characters, and each is one '?'.
    {"AboveLatin1", textLine("caf\\u00e9 \\u0394\\u20ac \\U0001F600 \\u00ff\\u0100"),
     "caf\xe9 ?? ?? \xff?"},
    // Past the library's promise: the whole buffer filled and no NUL; the
    // last character gives way to the NUL that ends the text.
    {"FillsTheBufferWithoutNul", "text rc=4711 text=\"" + kLongest + "[]Z\" nul=no\n",
     kLongest + "[]"},
    {"Empty", textLine(""), ""},
    {"FormatCharacters", textLine("100% sure: %s %d %ls %n %%\\tend"),
     "100% sure: %s %d %ls %n %%\tend"},
    // The text call itself fails and writes nothing: the message goes out
    // with an empty text.
    {"TextCallFails", "fail op=hvnReturnCodeText call=1 rc=-1\n", ""},
};

// Each text at each place.
std::vector<RunCase> textCases() {
    std::vector<RunCase> cases;
    for (const Place& place : kPlaces) {
        for (const Text& text : kTexts) {
            cases.push_back({.name = std::string(place.name) + "_" + text.name,
                             .server = kServer + place.fault + text.inventory,
                             .args = {"textnode", "boss", "s3cret", "n", "*"},
                             .console = place.before + place.message + text.printed + "\r\n",
                             .status = 1,
                             .calls = place.calls,
                             .folder = Listing{}});
        }
    }
    return cases;
}

class ReturnCodeTextTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(ReturnCodeTextTest, PrintedWholeOneBytePerCharacter) {
    checkCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReturnCodeTextTest, ::testing::ValuesIn(textCases()), CaseName());

}  // namespace
}  // namespace nimbrel::testing
