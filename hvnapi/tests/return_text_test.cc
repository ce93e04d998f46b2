// Texts of return codes: the built-in table, scripted replacements, the
// 1,024-character limit and the texts of an inventory that cannot be read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "demo_inventory.h"
#include "sim_client.h"
#include "sim_control.h"
#include "support/case_name.h"

namespace {

struct TextCase {
    std::int16_t code;
    const char* text;
};

// Codes without a text of their own read "return code N". 9000 and 9039 lie one below and one
// above the first and last numbered texts; 1234 and -1 are further checks.
const TextCase kBuiltin[] = {
    {0, "HVNSIM: success"},
    {2, "HVNSIM: query finished"},
    {121, "HVNSIM: no more replies"},
    {2200, "HVNSIM: a reply lies in the buffer"},
    {9001, "HVNSIM: the server inventory could not be read"},
    {9002, "HVNSIM: the library is not set up"},
    {9003, "HVNSIM: the library is already set up"},
    {9004, "HVNSIM: the library has been torn down"},
    {9005, "HVNSIM: the multithread flag must be 1"},
    {9006, "HVNSIM: a required pointer is null"},
    {9007, "HVNSIM: unknown set-up record structure version (expected 4)"},
    {9008, "HVNSIM: unknown sign-on record structure version (expected 4)"},
    {9009, "HVNSIM: sign-on refused: wrong administrator ID or password"},
    {9010, "HVNSIM: sign-on refused: unknown node name"},
    {9011,
     "HVNSIM: sign-on refused: unknown application version record structure version "
     "(expected 4)"},
    {9012, "HVNSIM: sign-on refused: the application is not a unicode application"},
    {9013, "HVNSIM: unknown session handle"},
    {9014, "HVNSIM: a query is already open on this session"},
    {9015, "HVNSIM: no query is open on this session"},
    {9016, "HVNSIM: unknown query type"},
    {9017, "HVNSIM: unknown query record structure version (file space 1, backup 2, archive 1)"},
    {9018, "HVNSIM: unknown reply block structure version (expected 2)"},
    {9019, "HVNSIM: unknown reply record structure version (file space 4, backup 6, archive 5)"},
    {9020, "HVNSIM: reply buffer too short (file space 2666, backup 5442, archive 5647 bytes)"},
    {9021, "HVNSIM: object query names no file space of the signed-on node"},
    {9022,
     "HVNSIM: object query name not supported (expected high-level \"*\", low-level \"\\*\", "
     "object type 1)"},
    {9023, "HVNSIM: object query filter not supported (expected an empty text)"},
    {9024,
     "HVNSIM: backup query selection not supported (expected state selector 0xFF and a zero "
     "range bound)"},
    {9025,
     "HVNSIM: archive query selection not supported (expected range leads 0, 0xFFFF, 0, "
     "0xFFFF, other range bytes 0 and pattern \"*\")"},
    {9026, "HVNSIM: internal error in the simulated server"},
    {9027, "HVNSIM: the trace file could not be opened"},
    {1234, "HVNSIM: return code 1234"},
    {-1, "HVNSIM: return code -1"},
    {9000, "HVNSIM: return code 9000"},
    {9028, "HVNSIM: sign-off found the open query's record changed (released before sign-off?)"},
    {9029, "HVNSIM: unknown version record structure version (expected 2)"},
    {9030, "HVNSIM: sign-on refused: the application version must be 5.3.0.0"},
    {9031,
     "HVNSIM: sign-on refused: the 16-bit field at offset 74 of the sign-on record must be 0"},
    {9032,
     "HVNSIM: sign-on refused: the 32-bit field at offset 76 of the sign-on record must be 1"},
    {9033, "HVNSIM: sign-on refused: bytes 80 to 100 of the sign-on record must be 0"},
    {9034,
     "HVNSIM: sign-on refused: the texts at offsets 18, 26, 58 and 66 of the sign-on record must "
     "be empty"},
    {9035, "HVNSIM: sign-on refused: the application name must be \"API Test1\""},
    {9036, "HVNSIM: sign-on refused: the result record must be all zero"},
    {9037, "HVNSIM: the texts of the set-up record must be empty"},
    {9038, "HVNSIM: the call was cut short: a signal interrupted its wait for the server"},
    {9039, "HVNSIM: return code 9039"},
};

class BuiltinText : public ::testing::TestWithParam<TextCase> {};

// Resetting to the demo inventory first keeps any scripted text from an earlier test from
// replacing a built-in one.
TEST_P(BuiltinText, Exact) {
    hvnsim::resetSimulator(hvnsim::demoInventoryText());
    EXPECT_EQ(simtest::codeText(GetParam().code), GetParam().text);
}

// gtest test names may hold only letters, digits and underscores, so a negative code is named with
// "minus_" instead of a minus sign: -1 becomes minus_1.
INSTANTIATE_TEST_SUITE_P(Codes, BuiltinText, ::testing::ValuesIn(kBuiltin),
                         [](const ::testing::TestParamInfo<TextCase>& param) {
                             const std::int16_t code = param.param.code;
                             return code < 0 ? "minus_" + std::to_string(-code)
                                             : "code_" + std::to_string(code);
                         });

// A fill unit that none of the expected texts contain, so a unit written by the library can be
// told apart from one it left.
constexpr char16_t kFill = 0x7777;

// The caller's buffer after hvnReturnCodeText, with room past the limit so
// an overrun shows.
std::u16string textBuffer(std::int16_t code, std::int16_t expectRc = 0) {
    std::u16string buffer(1100, kFill);
    EXPECT_EQ(hvnReturnCodeText(1, code, buffer.data()), expectRc);
    return buffer;
}

struct ScriptedCase {
    const char* name;
    std::string value;        // as written in the inventory, quoted
    std::u16string expected;  // what the caller reads up to the NUL
};

const ScriptedCase kScripted[] = {
    {"plain", "\"Custom refusal\"", u"Custom refusal"},
    {"empty", "\"\"", u""},
    {"above_latin1", "\"\\u4E2D \\U0001F600\"", u"\u4E2D \xD83D\xDE00"},
    {"exactly_1023", "\"" + std::string(1023, 'a') + "\"", std::u16string(1023, u'a')},
    {"cut_to_1023", "\"" + std::string(2000, 'b') + "\"", std::u16string(1023, u'b')},
    {"pair_across_the_cut", "\"" + std::string(1022, 'c') + "\\U0001F600\"",
     std::u16string(1022, u'c')},
    {"pair_just_fits", "\"" + std::string(1021, 'd') + "\\U0001F600\"",
     std::u16string(1021, u'd') + u"\xD83D\xDE00"},
};

class ScriptedText : public ::testing::TestWithParam<ScriptedCase> {};

TEST_P(ScriptedText, ReplacesBuiltinWithinTheLimit) {
    const ScriptedCase& c = GetParam();
    hvnsim::resetSimulator("text rc=9009 text=" + c.value + "\n");
    const std::u16string buffer = textBuffer(9009);
    // The text ends at its first NUL, which must lie within the first 1024 units.
    const std::size_t end = buffer.find(u'\0');
    ASSERT_NE(end, std::u16string::npos);
    ASSERT_LE(end, 1023u);
    EXPECT_EQ(buffer.substr(0, end), c.expected);
    // Nothing past the 1,024 characters the caller provides.
    EXPECT_EQ(buffer.substr(1024), std::u16string(76, kFill));
}

INSTANTIATE_TEST_SUITE_P(Texts, ScriptedText, ::testing::ValuesIn(kScripted),
                         nimbrel::testing::CaseName());

// nul=no: every character of the text, no cut at 1,023 and no NUL, the
// rest of the caller's buffer untouched.
TEST(ScriptedTextWithoutNul, FillsTheBufferWithTheWholeText) {
    hvnsim::resetSimulator("text rc=9009 text=\"" + std::string(1024, 'e') + "YZ\" nul=no\n");
    const std::u16string buffer = textBuffer(9009);
    EXPECT_EQ(buffer.substr(0, 1026), std::u16string(1024, u'e') + u"YZ");
    EXPECT_EQ(buffer.substr(1026), std::u16string(74, kFill));
}

// nul=no belongs to its own text line: 9009 is followed by the fill, while 9010 from a line
// without it ends with a NUL.
TEST(ScriptedTextWithoutNul, LeavesOtherCodesTerminated) {
    hvnsim::resetSimulator("text rc=9009 text=\"ab\" nul=no\ntext rc=9010 text=\"cd\"\n");
    EXPECT_EQ(textBuffer(9009).substr(0, 3), std::u16string(u"ab") + kFill);
    EXPECT_EQ(textBuffer(9010).substr(0, 3), std::u16string(u"cd\0", 3));
}

// A scripted text for one code leaves the built-in texts of all other codes in place.
TEST(ScriptedTextEffects, OnlyTheScriptedCodeChanges) {
    hvnsim::resetSimulator("text rc=121 text=\"done\"\n");
    EXPECT_EQ(simtest::codeText(121), "done");
    EXPECT_EQ(simtest::codeText(0), "HVNSIM: success");
}

// The environment is read at the first call after resetSimulatorFromEnvironment.
class Environment : public ::testing::Test {
  protected:
    // Removing both variables and the file, then resetting, keeps later tests from reading this
    // test's inventory or trace path.
    void TearDown() override {
        unsetenv("HVNSIM_SERVER");
        unsetenv("HVNSIM_TRACE");
        std::remove(inventory.c_str());
        hvnsim::resetSimulatorFromEnvironment();
    }
    void useInventory(const std::string& text) {
        std::ofstream(inventory, std::ios::binary) << text;
        setenv("HVNSIM_SERVER", inventory.c_str(), 1);
        hvnsim::resetSimulatorFromEnvironment();
    }
    // scratchPath puts the process ID in the name, so concurrent test runs do not share the file.
    std::string inventory = simtest::scratchPath("inventory.inv");
};

TEST_F(Environment, BadLineNamesFileLineAndFault) {
    useInventory("admin id=a password=b\n# comment\nnod name=x\n");
    EXPECT_EQ(simtest::setUpLibrary(), 9001);
    EXPECT_EQ(simtest::codeText(9001),
              "HVNSIM: inventory " + inventory + ", line 3: unknown directive \"nod\"");
    // Every later set-up gives the same answer; other calls find no set-up.
    EXPECT_EQ(simtest::setUpLibrary(), 9001);
    EXPECT_EQ(hvnEndQuery(1), 9002);
}

TEST_F(Environment, LibraryVersionAnswersDespiteABadInventory) {
    useInventory("library version=1.2.3.4\nbogus\n");
    hvnVersionRecord version{};
    version.stVersion = 2;
    EXPECT_EQ(hvnGetLibraryVersion(&version), 0);
    EXPECT_EQ(+version.version, 8);
    EXPECT_EQ(+version.release, 1);
    EXPECT_EQ(+version.level, 11);
    EXPECT_EQ(+version.subLevel, 0);
    EXPECT_EQ(+version.unicode, 1u);
}

// The message carries the system's error text for a missing file after the path.
TEST_F(Environment, MissingFileIsNamed) {
    const std::string missing = simtest::scratchPath("no-such.inv");
    setenv("HVNSIM_SERVER", missing.c_str(), 1);
    hvnsim::resetSimulatorFromEnvironment();
    EXPECT_EQ(simtest::setUpLibrary(), 9001);
    EXPECT_EQ(simtest::codeText(9001),
              "HVNSIM: inventory " + missing + ": cannot open the file: No such file or directory");
}

// The first call reads version 3. Rewriting the file with garbage afterwards does not make set-up
// fail, because the file is not read again.
TEST_F(Environment, InventoryIsReadOnceAtTheFirstCall) {
    useInventory("library version=3.4.5.6\n");
    hvnVersionRecord version{};
    version.stVersion = 2;
    ASSERT_EQ(hvnGetLibraryVersion(&version), 0);
    std::ofstream(inventory, std::ios::binary) << "garbage\n";
    EXPECT_EQ(simtest::setUpLibrary(), 0);
    EXPECT_EQ(+version.version, 3);
}

// An empty variable gives the demo server, on which the first sign-on gets handle 1.
TEST_F(Environment, EmptyVariableMeansTheDemoServer) {
    setenv("HVNSIM_SERVER", "", 1);
    hvnsim::resetSimulatorFromEnvironment();
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    EXPECT_EQ(simtest::signOn(), 1u);
}

// The trace path lies in a directory that does not exist, so opening it fails and set-up returns
// 9027 with the path and the system's error text.
TEST_F(Environment, TraceFileThatCannotBeOpenedRefusesSetUp) {
    const std::string trace = simtest::scratchPath("no-dir/trace.txt");
    setenv("HVNSIM_TRACE", trace.c_str(), 1);
    hvnsim::resetSimulatorFromEnvironment();
    EXPECT_EQ(simtest::setUpLibrary(), 9027);
    EXPECT_EQ(simtest::codeText(9027),
              "HVNSIM: cannot open trace file " + trace + ": No such file or directory");
}

// version=none makes the call return 0 while leaving every field as the caller set it; unicode=0
// on the same line has no effect on the record either.
TEST_F(Environment, VersionNoneLeavesTheRecordAlone) {
    useInventory("library version=none unicode=0\n");
    hvnVersionRecord version{};
    version.stVersion = 2;
    version.version = 0xEEEE;
    version.unicode = 0xDDDD;
    EXPECT_EQ(hvnGetLibraryVersion(&version), 0);
    EXPECT_EQ(+version.stVersion, 2);
    EXPECT_EQ(+version.version, 0xEEEE);
    EXPECT_EQ(+version.unicode, 0xDDDDu);
}

}  // namespace
