// The trace file: one line per call in a fixed format, values quoted so a
// line reads back with the inventory lexer, and never a password.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "line_lexer.h"
#include "sim_client.h"
#include "sim_control.h"
#include "support/case_name.h"
#include "trace_lines.h"
#include "utf.h"

namespace {

// Holds "PW", so each search of a trace or fault text for "PW" catches any leak of this password.
const char kPassword[] = "s3cr3t-PW";

class Trace : public ::testing::Test {
  protected:
    // Removes the trace file, clears HVNSIM_TRACE and resets the simulator from that bare
    // environment, so no trace setting carries over to the next test.
    void TearDown() override {
        std::remove(path.c_str());
        unsetenv("HVNSIM_TRACE");
        hvnsim::resetSimulatorFromEnvironment();
    }
    std::string path = simtest::scratchPath("trace.txt");
};

TEST_F(Trace, ProgramConversationLineByLine) {
    // The inventory holds one admin, one node and two file spaces, the first with one backup;
    // "(test)" is the name fault texts give the inventory, and `path` receives the trace.
    hvnsim::resetSimulator(std::string("admin id=admin password=") + kPassword +
                               "\nnode name=quillmere\n"
                               "filespace name=/HVN4SRB type=API:HVN4SRB\nbackup idlo=1\n"
                               "filespace name=\"/with blank\"\n",
                           "(test)", path);
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    EXPECT_EQ(simtest::signOn(u"quillmere", u"admin", u"wrong-PW"), 0u);
    // The text is thrown away: the call is made only so that its hvnReturnCodeText line, with
    // handle 0, shows in the trace.
    simtest::codeText(9009);
    const hvnHandle h = simtest::signOn(u"quillmere", u"admin", u"s3cr3t-PW");
    // The refused sign-on before this one leaves the first accepted handle at 1.
    ASSERT_EQ(h, 1u);
    EXPECT_EQ(simtest::listFileSpaces(h, u"*").rows.size(), 2u);
    EXPECT_EQ(simtest::listBackups(h, u"/HVN4SRB").rows.size(), 1u);
    EXPECT_EQ(simtest::listArchives(h, u"/with blank").rows.size(), 0u);
    EXPECT_EQ(hvnTerminate(h), 0);
    EXPECT_EQ(hvnTearDown(1), 0);
    const std::string trace = simtest::fileContent(path);
    // hvnInitEx lines carry node and admin but no password field. Each listed row gives one
    // rc=2200 line, and every loop ends with rc=121 before hvnEndQuery. The query types read 3, 1
    // and 0 for file spaces, backups and archives, and "/with blank" is quoted for its blank.
    EXPECT_EQ(trace,
              "hvnGetLibraryVersion rc=0\n"
              "hvnSetUp mtFlag=1 rc=0\n"
              "hvnInitEx node=quillmere admin=admin handle=0 rc=9009\n"
              "hvnReturnCodeText handle=0 code=9009 rc=0\n"
              "hvnInitEx node=quillmere admin=admin handle=1 rc=0\n"
              "hvnBeginQuery handle=1 type=3 pattern=* rc=0\n"
              "hvnGetNextQObj handle=1 rc=2200\n"
              "hvnGetNextQObj handle=1 rc=2200\n"
              "hvnGetNextQObj handle=1 rc=121\n"
              "hvnEndQuery handle=1 rc=0\n"
              "hvnBeginQuery handle=1 type=1 fs=/HVN4SRB rc=0\n"
              "hvnGetNextQObj handle=1 rc=2200\n"
              "hvnGetNextQObj handle=1 rc=121\n"
              "hvnEndQuery handle=1 rc=0\n"
              "hvnBeginQuery handle=1 type=0 fs=\"/with blank\" rc=0\n"
              "hvnGetNextQObj handle=1 rc=121\n"
              "hvnEndQuery handle=1 rc=0\n"
              "hvnTerminate handle=1 rc=0\n"
              "hvnTearDown mtFlag=1 rc=0\n");
    EXPECT_EQ(trace.find("PW"), std::string::npos);
}

TEST_F(Trace, RefusedAndInjectedCallsWithWhatCouldBeRead) {
    // The fail line makes the first hvnEndQuery call return -7.
    hvnsim::resetSimulator("admin id=a password=p\nnode name=n\nfail op=hvnEndQuery call=1 rc=-7\n",
                           "(test)", path);
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    hvnHandle handle = 0;
    // Both record pointers are null: the call is refused with 9006 and traced with the bare
    // (null).
    EXPECT_EQ(hvnInitEx(&handle, nullptr, nullptr), 9006);
    const hvnHandle h = simtest::signOn(u"n", u"a", u"p");
    // With no query record the trace line has no pattern field at all.
    EXPECT_EQ(hvnBeginQuery(h, 3, nullptr), 9006);
    EXPECT_EQ(hvnBeginQuery(h, 7, nullptr), 9016);
    simtest::FileSpaceQuery noPattern(u"");
    // The record is there but its pattern is not, so the trace shows pattern=(null).
    noPattern.record.pattern = nullptr;
    EXPECT_EQ(hvnBeginQuery(h, 3, &noPattern.record), 9006);
    simtest::ObjectQuery query(u"");
    query.backup.objName = nullptr;
    EXPECT_EQ(hvnBeginQuery(h, 1, &query.backup), 9006);
    // No query was begun, yet the injected code comes back and is traced like any other.
    EXPECT_EQ(hvnEndQuery(h), -7);
    EXPECT_EQ(simtest::fileContent(path),
              "hvnGetLibraryVersion rc=0\n"
              "hvnSetUp mtFlag=1 rc=0\n"
              "hvnInitEx node=(null) admin=(null) handle=0 rc=9006\n"
              "hvnInitEx node=n admin=a handle=1 rc=0\n"
              "hvnBeginQuery handle=1 type=3 rc=9006\n"
              "hvnBeginQuery handle=1 type=7 rc=9016\n"
              "hvnBeginQuery handle=1 type=3 pattern=(null) rc=9006\n"
              "hvnBeginQuery handle=1 type=1 fs=(null) rc=9006\n"
              "hvnEndQuery handle=1 rc=-7\n");
}

TEST_F(Trace, TextsEqualToAPasswordAreHidden) {
    // Texts a caller got wrong: a node, an ID, a pattern or a file space name
    // that is a password, of the inventory or of an earlier sign-on.
    hvnsim::resetSimulator(
        "admin id=a password=n1\nadmin id=pw2 password=other-PW\nnode name=n1\n"
        "filespace name=other-PW\n",
        "(test)", path);
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    // n1 is admin a's password in the inventory, so the node is hidden even though this sign-on
    // fails with 9009.
    EXPECT_EQ(simtest::signOn(u"n1", u"a", u"guess-PW"), 0u);
    // guess-PW was the password of the sign-on just before, so as a node it is hidden too; this
    // one draws 9010.
    EXPECT_EQ(simtest::signOn(u"guess-PW", u"a", u"n1"), 0u);
    const hvnHandle h = simtest::signOn(u"n1", u"a", u"n1");
    ASSERT_EQ(h, 1u);
    // other-PW is admin pw2's password: the traced pattern is hidden, yet it still matches the
    // file space of that name.
    EXPECT_EQ(simtest::listFileSpaces(h, u"other-PW").rows.size(), 1u);
    EXPECT_EQ(simtest::listBackups(h, u"other-PW").rows.size(), 0u);
    EXPECT_EQ(simtest::signOn(u"n1", u"other-PW", u"x"), 0u);
    EXPECT_EQ(simtest::fileContent(path),
              "hvnGetLibraryVersion rc=0\n"
              "hvnSetUp mtFlag=1 rc=0\n"
              "hvnInitEx node=<password> admin=a handle=0 rc=9009\n"
              "hvnInitEx node=<password> admin=a handle=0 rc=9010\n"
              "hvnInitEx node=<password> admin=a handle=1 rc=0\n"
              "hvnBeginQuery handle=1 type=3 pattern=<password> rc=0\n"
              "hvnGetNextQObj handle=1 rc=2200\n"
              "hvnGetNextQObj handle=1 rc=121\n"
              "hvnEndQuery handle=1 rc=0\n"
              "hvnBeginQuery handle=1 type=1 fs=<password> rc=0\n"
              "hvnGetNextQObj handle=1 rc=121\n"
              "hvnEndQuery handle=1 rc=0\n"
              "hvnInitEx node=<password> admin=<password> handle=0 rc=9009\n");
    EXPECT_EQ(simtest::fileContent(path).find("PW"), std::string::npos);
}

// Setting up the trace only names the file. Its old content stays until the first library call,
// here a hvnTearDown without set-up that returns 9002, empties the file and writes one line.
TEST_F(Trace, EnvironmentFileIsTruncatedAtTheFirstCall) {
    std::ofstream(path) << "left over from an earlier run\n";
    setenv("HVNSIM_TRACE", path.c_str(), 1);
    hvnsim::resetSimulatorFromEnvironment();
    EXPECT_EQ(simtest::fileContent(path), "left over from an earlier run\n");
    EXPECT_EQ(hvnTearDown(2), 9002);
    EXPECT_EQ(simtest::fileContent(path), "hvnTearDown mtFlag=2 rc=9002\n");
}

TEST_F(Trace, NoPasswordInFaultTextsOfBrokenAdminLines) {
    // Each line breaks the admin line after the password: text after it, a bad escape inside
    // quotes, an unclosed quote, a quote stuck to its end.
    const std::string broken[] = {
        std::string("admin id=admin password=") + kPassword + " trailing\n",
        std::string("admin id=admin password=\"") + kPassword + "\\q\"\n",
        std::string("admin id=admin password=\"") + kPassword + "\n",
        std::string("admin id=admin password=") + kPassword + "\"x\n",
    };
    for (const std::string& text : broken) {
        hvnsim::resetSimulator(text, "(test)", path);
        EXPECT_EQ(simtest::setUpLibrary(), 9001);
        const std::string fault = simtest::codeText(9001);
        // rfind with start 0 can only match at 0, so this tests that the fault text begins with
        // the prefix.
        EXPECT_EQ(fault.rfind("HVNSIM: inventory (test), line 1: ", 0), 0u) << fault;
        EXPECT_EQ(fault.find("PW"), std::string::npos) << fault;
        EXPECT_EQ(simtest::fileContent(path).find("PW"), std::string::npos);
    }
}

struct ValueCase {
    const char* name;
    std::u16string text;
    std::string value;
};

const ValueCase kValues[] = {
    {"plain", u"quillmere", "quillmere"},
    {"empty", u"", "\"\""},
    {"blank", u"a b", "\"a b\""},
    {"looks_like_null", u"(null)", "\"(null)\""},
    {"opening_parenthesis", u"(x", "\"(x\""},
    {"later_parenthesis", u"x(", "x("},
    {"quote", u"a\"b", R"("a\"b")"},
    {"backslash", u"\\*", R"("\\*")"},
    {"hash", u"#x", "\"#x\""},
    {"equals", u"a=b", "a=b"},
    {"tab_and_line_ends", u"t\tn\nr\r", R"("t\tn\nr\r")"},
    {"control", u"\x01", R"("\x01")"},
    {"delete", u"\x7F", R"("\x7F")"},
    {"latin1", u"donn\u00E9es",
     "donn\xC3\xA9"
     "es"},
    {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
    {"lone_high", u"\xD800x", R"("\uD800x")"},
    {"lone_low", u"x\xDC00", R"("x\uDC00")"},
    {"mixed", u"\u00E9 \xD800", "\"\xC3\xA9 \\uD800\""},
};

class TraceValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(TraceValue, WrittenAndReadBack) {
    const ValueCase& c = GetParam();
    std::string out;
    // Renders the text, then wraps it as field v of a line t, so the inventory lexer must give
    // back exactly the original text.
    hvnsim::appendTraceValue(out, &c.text);
    EXPECT_EQ(out, c.value);
    hvnsim::LexedLine line;
    std::string fault;
    ASSERT_TRUE(hvnsim::lexLine(*hvnsim::utf8ToUtf16("t v=" + out), line, fault)) << fault;
    ASSERT_EQ(line.fields.size(), 1u);
    EXPECT_EQ(line.fields[0].value, c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, TraceValue, ::testing::ValuesIn(kValues),
                         nimbrel::testing::CaseName());

// A null pointer is written without quotes, while the text "(null)" is quoted, so the two read
// back apart.
TEST(TraceValueNull, IsWrittenBare) {
    std::string out;
    hvnsim::appendTraceValue(out, nullptr);
    EXPECT_EQ(out, "(null)");
}

}  // namespace
