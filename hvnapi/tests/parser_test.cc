// Reading whole inventories: every fault with its line, the defaults of each
// directive, values that fill their fields, and the demo server.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "demo_inventory.h"
#include "inventory_parser.h"
#include "support/case_name.h"

namespace {

using hvnsim::Inventory;
using hvnsim::parseInventory;

// line counts from 1 and includes blank and comment lines.
struct FaultCase {
    const char* name;
    std::string text;
    unsigned line;
    std::string message;
};

const char kNode[] = "node name=n\n";
const char kFs[] = "node name=n\nfilespace name=/f\n";

// The lexer's column survives in the message together with the line. A new node clears the current
// filespace. 2200 is rejected even when written in hex as 0x898. rc=7 and rc=0x7 count as the same
// code. Each rule kind allows one rule per operation and call. Signal names must match exactly,
// case included.
const FaultCase kFaults[] = {
    {"unknown_directive", "admin id=a password=b\n\nnod name=x\n", 3, "unknown directive \"nod\""},
    {"unknown_key", "node name=n colour=red\n", 1, "unknown key \"colour\" for \"node\""},
    {"duplicate_key", "node name=n name=m\n", 1, "duplicate key \"name\""},
    {"missing_key", "admin id=a\n", 1, "missing key \"password\""},
    {"lexer_fault_keeps_line", "# one\n# two\nnode name=\"open\n", 3,
     "unterminated quoted value at column 11"},
    {"invalid_utf8", "node name=\xC3\x28\n", 1, "invalid UTF-8"},
    {"overlong_utf8", "node name=\xC0\xAF\n", 1, "invalid UTF-8"},
    {"nul_byte", std::string("node name=a\0b\n", 14), 1, "NUL character"},
    {"second_library", "library version=1.2.3.4\nlibrary version=none\n", 2,
     "second \"library\" line"},
    {"bad_version_three_parts", "library version=8.1.11\n", 1,
     "bad version \"8.1.11\" (expected V.R.L.S or none)"},
    {"bad_version_five_parts", "library version=8.1.11.0.1\n", 1,
     "bad version \"8.1.11.0.1\" (expected V.R.L.S or none)"},
    {"bad_version_part_too_big", "library version=8.65536.0.0\n", 1,
     "bad version \"8.65536.0.0\" (expected V.R.L.S or none)"},
    {"library_unicode_range", "library version=none unicode=4294967296\n", 1,
     "number \"4294967296\" out of range for key \"unicode\" (-2147483648..4294967295)"},
    {"duplicate_admin", "admin id=a password=b\nadmin id=a password=c\n", 2,
     "duplicate administrator \"a\""},
    {"duplicate_node", "node name=n\nnode name=n\n", 2, "duplicate node \"n\""},
    {"filespace_without_node", "filespace name=/f\n", 1, "\"filespace\" before any \"node\""},
    {"duplicate_filespace", std::string(kFs) + "filespace name=/f\n", 3,
     "duplicate filespace \"/f\" in node \"n\""},
    {"backup_without_filespace", std::string(kNode) + "backup\n", 2,
     "\"backup\" before any \"filespace\""},
    {"backup_after_new_node", std::string(kFs) + "node name=m\nbackup\n", 4,
     "\"backup\" before any \"filespace\""},
    {"archive_without_filespace", std::string(kNode) + "archive\n", 2,
     "\"archive\" before any \"filespace\""},
    {"bulk_without_filespace", std::string(kNode) + "bulk kind=backup count=1 des=0/1\n", 2,
     "\"bulk\" before any \"filespace\""},
    {"archive_has_no_state", std::string(kFs) + "archive state=1\n", 3,
     "unknown key \"state\" for \"archive\""},
    {"byte_field_range", std::string(kFs) + "backup comp=256\n", 3,
     "number \"256\" out of range for key \"comp\" (-128..255)"},
    {"byte_field_negative_range", std::string(kFs) + "backup enc=-129\n", 3,
     "number \"-129\" out of range for key \"enc\" (-128..255)"},
    {"word_field_syntax", std::string(kFs) + "backup idlo=12x\n", 3,
     "bad number \"12x\" for key \"idlo\""},
    {"end_code_range", "node name=n fs-end=65536\n", 1,
     "number \"65536\" out of range for key \"fs-end\" (-32768..65535)"},
    {"end_code_2200", "node name=n fs-end=2200\n", 1,
     "end code 2200 for key \"fs-end\" would never end the reply loop"},
    {"backup_end_2200", std::string(kNode) + "filespace name=/f backup-end=0x898\n", 2,
     "end code 2200 for key \"backup-end\" would never end the reply loop"},
    {"bulk_bad_kind", std::string(kFs) + "bulk kind=both count=1 des=0/1\n", 3,
     "bad kind \"both\" (expected backup or archive)"},
    {"bulk_missing_count", std::string(kFs) + "bulk kind=backup des=0/1\n", 3,
     "missing key \"count\""},
    {"bulk_count_range", std::string(kFs) + "bulk kind=backup count=4294967296 des=0/1\n", 3,
     "number \"4294967296\" out of range for key \"count\" (-2147483648..4294967295)"},
    {"bulk_des_zero_whole", std::string(kFs) + "bulk kind=backup count=1 des=0/0\n", 3,
     "bad des \"0/0\" (expected P/Q with 0 <= P <= Q and Q >= 1)"},
    {"bulk_des_part_over_whole", std::string(kFs) + "bulk kind=backup count=1 des=3/2\n", 3,
     "bad des \"3/2\" (expected P/Q with 0 <= P <= Q and Q >= 1)"},
    {"bulk_des_no_slash", std::string(kFs) + "bulk kind=backup count=1 des=1\n", 3,
     "bad des \"1\" (expected P/Q with 0 <= P <= Q and Q >= 1)"},
    {"bulk_length_reversed", std::string(kFs) + "bulk kind=archive count=1 des=0/1 hl-len=9-8\n", 3,
     "bad hl-len \"9-8\" (expected A-B with 1 <= A <= B <= 2048)"},
    {"bulk_length_zero", std::string(kFs) + "bulk kind=archive count=1 des=0/1 ll-len=0-8\n", 3,
     "bad ll-len \"0-8\" (expected A-B with 1 <= A <= B <= 2048)"},
    {"bulk_length_too_long", std::string(kFs) + "bulk kind=archive count=1 des=0/1 ll-len=1-2049\n",
     3, "bad ll-len \"1-2049\" (expected A-B with 1 <= A <= B <= 2048)"},
    {"fail_unknown_op", "fail op=hvnSetup call=1 rc=1\n", 1, "unknown operation \"hvnSetup\""},
    {"fail_call_zero", "fail op=hvnSetUp call=0 rc=1\n", 1, "call counts from 1"},
    {"fail_missing_rc", "fail op=hvnSetUp call=1\n", 1, "missing key \"rc\""},
    {"fail_same_call_twice", "fail op=hvnSetUp call=2 rc=1\nfail op=hvnSetUp call=2 rc=5\n", 2,
     "second \"fail\" rule for call 2 of hvnSetUp"},
    {"signal_unknown_name", "signal op=hvnInitEx call=1 sig=SIGKILL\n", 1,
     "unknown signal \"SIGKILL\" (expected one of SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, "
     "SIGTERM, SIGUSR1, SIGUSR2, SIGXFSZ)"},
    {"signal_number_not_name", "signal op=hvnInitEx call=1 sig=2\n", 1,
     "unknown signal \"2\" (expected one of SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, "
     "SIGTERM, SIGUSR1, SIGUSR2, SIGXFSZ)"},
    {"signal_name_case", "signal op=hvnInitEx call=1 sig=sigint\n", 1,
     "unknown signal \"sigint\" (expected one of SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, "
     "SIGTERM, SIGUSR1, SIGUSR2, SIGXFSZ)"},
    {"signal_missing_sig", "signal op=hvnInitEx call=1\n", 1, "missing key \"sig\""},
    {"signal_unknown_op", "signal op=hvnInit call=1 sig=SIGINT\n", 1,
     "unknown operation \"hvnInit\""},
    {"signal_call_zero", "signal op=hvnInitEx call=0 sig=SIGINT\n", 1, "call counts from 1"},
    {"signal_same_call_twice",
     "signal op=hvnInitEx call=1 sig=SIGINT\nsignal op=hvnInitEx call=1 sig=SIGTERM\n", 2,
     "second \"signal\" rule for call 1 of hvnInitEx"},
    {"signal_count_zero", "signal op=hvnInitEx call=1 sig=SIGINT count=0\n", 1,
     "number \"0\" out of range for key \"count\" (1..16)"},
    {"signal_count_too_many", "signal op=hvnInitEx call=1 sig=SIGINT count=17\n", 1,
     "number \"17\" out of range for key \"count\" (1..16)"},
    {"signal_count_not_a_number", "signal op=hvnInitEx call=1 sig=SIGINT count=two\n", 1,
     "bad number \"two\" for key \"count\""},
    {"signal_after_too_long", "signal op=hvnInitEx call=1 sig=SIGINT count=2 after=10001\n", 1,
     "number \"10001\" out of range for key \"after\" (0..10000)"},
    {"signal_after_negative", "signal op=hvnInitEx call=1 sig=SIGINT count=2 after=-1\n", 1,
     "number \"-1\" out of range for key \"after\" (0..10000)"},
    {"signal_after_one_signal", "signal op=hvnInitEx call=1 sig=SIGINT after=5\n", 1,
     "\"after\" without a second signal (count=2 or more)"},
    {"block_missing_fifo", "block op=hvnInitEx call=1\n", 1, "missing key \"fifo\""},
    {"block_empty_fifo", "\nblock op=hvnInitEx call=1 fifo=\"\"\n", 2,
     "empty path for key \"fifo\""},
    {"block_same_call_twice",
     "block op=hvnInitEx call=1 fifo=/a\nblock op=hvnInitEx call=1 fifo=/b\n", 2,
     "second \"block\" rule for call 1 of hvnInitEx"},
    {"delay_missing_ms", "delay op=hvnInitEx call=1\n", 1, "missing key \"ms\""},
    {"delay_zero", "delay op=hvnInitEx call=1 ms=0\n", 1,
     "number \"0\" out of range for key \"ms\" (1..3600000)"},
    {"delay_past_an_hour", "delay op=hvnInitEx call=1 ms=3600001\n", 1,
     "number \"3600001\" out of range for key \"ms\" (1..3600000)"},
    {"delay_same_call_twice", "delay op=hvnInitEx call=1 ms=5\ndelay op=hvnInitEx call=1 ms=6\n", 2,
     "second \"delay\" rule for call 1 of hvnInitEx"},
    {"mask_unknown_signal", "mask op=hvnTerminate call=1 sig=SIGKILL\n", 1,
     "unknown signal \"SIGKILL\" (expected one of SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, "
     "SIGTERM, SIGUSR1, SIGUSR2, SIGXFSZ)"},
    {"mask_unknown_key", "mask op=hvnTerminate call=1 sig=SIGINT count=2\n", 1,
     "unknown key \"count\" for \"mask\""},
    {"cmdline_unknown_key", "cmdline op=hvnInitEx call=1 rc=0\n", 1,
     "unknown key \"rc\" for \"cmdline\""},
    {"cmdline_missing_call", "cmdline op=hvnInitEx\n", 1, "missing key \"call\""},
    {"environ_empty_name", "environ op=hvnInitEx call=1 name=\"\"\n", 1,
     "invalid variable name \"\""},
    {"environ_name_with_equals", "environ op=hvnInitEx call=1 name=\"A=B\"\n", 1,
     "invalid variable name \"A=B\""},
    {"environ_same_call_twice",
     "environ op=hvnSetUp call=3 name=A\nenviron op=hvnSetUp call=3 name=B\n", 2,
     "second \"environ\" rule for call 3 of hvnSetUp"},
    {"cmdline_same_call_twice", "cmdline op=hvnSetUp call=3\ncmdline op=hvnSetUp call=3\n", 2,
     "second \"cmdline\" rule for call 3 of hvnSetUp"},
    {"text_twice", "text rc=7 text=a\ntext rc=0x7 text=b\n", 2, "second \"text\" for code 7"},
    {"latency_twice", "latency us=1\nlatency us=2\n", 2, "second \"latency\" line"},
    {"latency_zero", "latency us=0\n", 1, "number \"0\" out of range for key \"us\" (1..10000000)"},
    {"latency_too_long", "latency us=10000001\n", 1,
     "number \"10000001\" out of range for key \"us\" (1..10000000)"},
    {"latency_without_us", "latency\n", 1, "missing key \"us\""},
    {"text_code_range", "text rc=-32769 text=a\n", 1,
     "number \"-32769\" out of range for key \"rc\" (-32768..65535)"},
    {"text_nul_yes", "text rc=7 text=a nul=yes\n", 1, "nul must be \"no\", not \"yes\""},
};

class ParserFault : public ::testing::TestWithParam<FaultCase> {};

// Only the fault is checked. The inventory of a failed parse is not examined.
TEST_P(ParserFault, LineAndMessage) {
    const FaultCase& c = GetParam();
    const hvnsim::ParseResult result = parseInventory(c.text);
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.fault.line, c.line);
    EXPECT_EQ(result.fault.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(Inventories, ParserFault, ::testing::ValuesIn(kFaults),
                         nimbrel::testing::CaseName());

// Fails the calling test with the fault's line and message if the text does not parse.
Inventory parsed(std::string_view text) {
    hvnsim::ParseResult result = parseInventory(text);
    EXPECT_TRUE(result.ok) << result.fault.line << ": " << result.fault.message;
    return std::move(result.inventory);
}

TEST(Parser, DefaultsOfEveryDirective) {
    const Inventory inv = parsed(
        "node name=n\n"
        "filespace name=/f\n"
        "backup\n"
        "archive\n"
        "bulk kind=backup count=3 des=1/2\n");
    EXPECT_TRUE(inv.library.reports);
    EXPECT_EQ(inv.library.version, 8);
    EXPECT_EQ(inv.library.release, 1);
    EXPECT_EQ(inv.library.level, 11);
    EXPECT_EQ(inv.library.subLevel, 0);
    EXPECT_EQ(inv.library.unicode, 1u);
    ASSERT_EQ(inv.nodes.size(), 1u);
    EXPECT_EQ(inv.nodes[0].fileSpaceEnd, 121);
    const hvnsim::FileSpace& fs = inv.nodes[0].fileSpaces.at(0);
    EXPECT_EQ(fs.type, u"API:SIM");
    EXPECT_EQ(fs.unicode, 1u);
    EXPECT_EQ(fs.backupEnd, 121);
    EXPECT_EQ(fs.archiveEnd, 121);
    ASSERT_EQ(fs.backups.size(), 2u);
    const hvnsim::ListedObject& b = fs.backups[0].listed;
    EXPECT_EQ(b.hl, u"/dir");
    EXPECT_EQ(b.ll, u"/file");
    EXPECT_EQ(b.values.idHi, 0u);
    EXPECT_EQ(b.values.idLo, 0u);
    EXPECT_EQ(b.values.state, 1);
    EXPECT_EQ(b.values.sizeHi, 0u);
    EXPECT_EQ(b.values.sizeLo, 0u);
    EXPECT_EQ(b.values.compression, 2);
    EXPECT_EQ(b.values.encryption, 0);
    const hvnsim::BulkRun& bulk = fs.backups[1].bulk;
    EXPECT_TRUE(fs.backups[1].generated);
    EXPECT_EQ(bulk.count, 3u);
    EXPECT_EQ(bulk.desPart, 1u);
    EXPECT_EQ(bulk.desWhole, 2u);
    EXPECT_EQ(bulk.hlMin, 20u);
    EXPECT_EQ(bulk.hlMax, 60u);
    EXPECT_EQ(bulk.llMin, 10u);
    EXPECT_EQ(bulk.llMax, 40u);
    ASSERT_EQ(fs.archives.size(), 1u);
    EXPECT_EQ(fs.archives[0].listed.values.compression, 2);
}

TEST(Parser, ValuesFillTheirFields) {
    // Negatives become two's complement in their field. idhi=-1 gives 0xFFFFFFFF, idlo=-2147483648
    // gives 0x80000000, comp=-1 in a byte gives 0xFF, and count=-1 gives 0xFFFFFFFF. The C++ text
    // "\\\\*" is \\* in the inventory, which the lexer turns into \*.
    const Inventory inv = parsed(
        "library version=65535.0.7.1 unicode=0\n"
        "node name=n fs-end=-1\n"
        "filespace name=\"/a b\" type=UNIX unicode=0xFFFFFFFF backup-end=2 archive-end=9999\n"
        "backup hl=/h ll=\"\\\\*\" idhi=-1 idlo=-2147483648 state=0xFF sizehi=4294967295 "
        "sizelo=0x10 comp=-1 enc=0x0C\n"
        "bulk kind=archive count=-1 des=4294967295/4294967295 hl-len=2048-2048 ll-len=1-1\n"
        "fail op=hvnGetNextQObj call=4294967295 rc=-1\n"
        "text rc=65535 text=\"\"\n");
    EXPECT_EQ(inv.library.version, 65535);
    EXPECT_EQ(inv.library.subLevel, 1);
    EXPECT_EQ(inv.library.unicode, 0u);
    // End codes are kept signed: fs-end=-1 stays -1.
    EXPECT_EQ(inv.nodes[0].fileSpaceEnd, -1);
    const hvnsim::FileSpace& fs = inv.nodes[0].fileSpaces[0];
    EXPECT_EQ(fs.name, u"/a b");
    EXPECT_EQ(fs.unicode, 0xFFFFFFFFu);
    EXPECT_EQ(fs.backupEnd, 2);
    EXPECT_EQ(fs.archiveEnd, 9999);
    const hvnsim::ObjectValues& v = fs.backups[0].listed.values;
    EXPECT_EQ(fs.backups[0].listed.ll, u"\\*");
    EXPECT_EQ(v.idHi, 0xFFFFFFFFu);
    EXPECT_EQ(v.idLo, 0x80000000u);
    EXPECT_EQ(v.state, 0xFF);
    EXPECT_EQ(v.sizeHi, 0xFFFFFFFFu);
    EXPECT_EQ(v.sizeLo, 16u);
    EXPECT_EQ(v.compression, 0xFF);
    EXPECT_EQ(v.encryption, 0x0C);
    const hvnsim::BulkRun& bulk = fs.archives[0].bulk;
    EXPECT_EQ(bulk.count, 0xFFFFFFFFu);
    EXPECT_EQ(bulk.desPart, 0xFFFFFFFFu);
    EXPECT_EQ(bulk.hlMin, 2048u);
    EXPECT_EQ(bulk.llMax, 1u);
    ASSERT_EQ(inv.failRules.size(), 1u);
    EXPECT_EQ(inv.failRules[0].op, hvnsim::Op::kGetNextQObj);
    EXPECT_EQ(inv.failRules[0].call, 0xFFFFFFFFu);
    EXPECT_EQ(inv.failRules[0].rc, -1);
    // text rc=65535 is stored under key -1, so a 16-bit code is keyed by its signed value.
    EXPECT_EQ(inv.texts.at(-1), u"");
}

TEST(Parser, RulesOfDifferentKindsMayNameTheSameCall) {
    // Rules of different kinds may share an operation and call. call=0x1 is read as 1.
    const Inventory inv = parsed(
        "fail op=hvnInitEx call=2 rc=7\n"
        "signal op=hvnInitEx call=2 sig=SIGXFSZ\n"
        "signal op=hvnTearDown call=0x1 sig=SIGHUP\n"
        "cmdline op=hvnInitEx call=2\n");
    ASSERT_EQ(inv.signalRules.size(), 2u);
    EXPECT_EQ(inv.signalRules[0].op, hvnsim::Op::kInitEx);
    EXPECT_EQ(inv.signalRules[0].call, 2u);
    EXPECT_EQ(inv.signalRules[0].signal, SIGXFSZ);
    EXPECT_EQ(inv.signalRules[1].op, hvnsim::Op::kTearDown);
    EXPECT_EQ(inv.signalRules[1].call, 1u);
    EXPECT_EQ(inv.signalRules[1].signal, SIGHUP);
    ASSERT_EQ(inv.commandLineRules.size(), 1u);
    EXPECT_EQ(inv.commandLineRules[0].op, hvnsim::Op::kInitEx);
    EXPECT_EQ(inv.commandLineRules[0].call, 2u);
    EXPECT_EQ(inv.failRules.size(), 1u);
}

// afterMs is 0 when after is absent. The quoted fifo path keeps its blank. 16 signals, 10000 ms
// and 3600000 ms are the largest values each key accepts.
TEST(Parser, SignalCountPauseWaitAndMask) {
    const Inventory inv = parsed(
        "signal op=hvnGetNextQObj call=4 sig=SIGTERM count=2\n"
        "signal op=hvnGetNextQObj call=5 sig=SIGINT count=16 after=10000\n"
        "block op=hvnGetNextQObj call=4 fifo=\"/tmp/a fifo\"\n"
        "mask op=hvnTerminate call=1 sig=SIGHUP\n"
        "delay op=hvnGetNextQObj call=4 ms=3600000\n");
    ASSERT_EQ(inv.delayRules.size(), 1u);
    EXPECT_EQ(inv.delayRules[0].op, hvnsim::Op::kGetNextQObj);
    EXPECT_EQ(inv.delayRules[0].call, 4u);
    EXPECT_EQ(inv.delayRules[0].ms, 3600000u);
    ASSERT_EQ(inv.signalRules.size(), 2u);
    EXPECT_EQ(inv.signalRules[0].count, 2u);
    EXPECT_EQ(inv.signalRules[0].afterMs, 0u);
    EXPECT_EQ(inv.signalRules[1].count, 16u);
    EXPECT_EQ(inv.signalRules[1].afterMs, 10000u);
    ASSERT_EQ(inv.blockRules.size(), 1u);
    EXPECT_EQ(inv.blockRules[0].op, hvnsim::Op::kGetNextQObj);
    EXPECT_EQ(inv.blockRules[0].fifo, "/tmp/a fifo");
    ASSERT_EQ(inv.maskRules.size(), 1u);
    EXPECT_EQ(inv.maskRules[0].op, hvnsim::Op::kTerminate);
    EXPECT_EQ(inv.maskRules[0].signal, SIGHUP);
}

TEST(Parser, LatencyOfEveryCall) {
    // The latency is 0 without a latency line. When a line is given, its value must be from 1 to
    // 10000000.
    EXPECT_EQ(parsed("").latencyUs, 0u);
    EXPECT_EQ(parsed("latency us=1\n").latencyUs, 1u);
    EXPECT_EQ(parsed("latency us=10000000\n").latencyUs, 10000000u);
}

TEST(Parser, VersionNoneReportsNothing) {
    EXPECT_FALSE(parsed("library version=none\n").library.reports);
}

// Listed and bulk entries keep their file order within each kind. Backups and archives are
// separate lists, so the archive line between two backups does not split them.
TEST(Parser, ObjectOrderKeepsListedAndBulkInterleaved) {
    const Inventory inv = parsed(
        "node name=n\nfilespace name=/f\n"
        "backup idlo=1\nbulk kind=backup count=5 des=0/1\narchive idlo=2\nbackup idlo=3\n"
        "bulk kind=archive count=2 des=0/1\n");
    const hvnsim::FileSpace& fs = inv.nodes[0].fileSpaces[0];
    ASSERT_EQ(fs.backups.size(), 3u);
    EXPECT_EQ(fs.backups[0].listed.values.idLo, 1u);
    EXPECT_TRUE(fs.backups[1].generated);
    EXPECT_EQ(fs.backups[2].listed.values.idLo, 3u);
    ASSERT_EQ(fs.archives.size(), 2u);
    EXPECT_EQ(fs.archives[0].listed.values.idLo, 2u);
    EXPECT_TRUE(fs.archives[1].generated);
}

TEST(Parser, ByteOrderMarkAndMissingFinalNewline) {
    // The leading UTF-8 byte order mark is skipped, and a last line without a newline is still
    // read.
    const Inventory inv = parsed("\xEF\xBB\xBFnode name=a\nnode name=b");
    ASSERT_EQ(inv.nodes.size(), 2u);
    EXPECT_EQ(inv.nodes[1].name, u"b");
}

TEST(Parser, EmptyInventoryIsAServerWithNothing) {
    const Inventory inv = parsed("");
    EXPECT_TRUE(inv.nodes.empty());
    EXPECT_TRUE(inv.admins.empty());
}

std::string demoFile() {
    // The file is read whole in binary mode so the comparison is byte for byte. If it cannot be
    // opened the result is empty, which the test rejects first.
    std::ifstream in(HVNSIM_DEMO_INVENTORY_PATH, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(DemoInventory, EmbeddedTextIsTheShippedFile) {
    const std::string file = demoFile();
    ASSERT_FALSE(file.empty());
    // The text built into the program must match the file on disk exactly.
    EXPECT_EQ(hvnsim::demoInventoryText(), file);
}

TEST(DemoInventory, ParsesIntoTheDemoServer) {
    const Inventory inv = parsed(hvnsim::demoInventoryText());
    ASSERT_EQ(inv.admins.size(), 1u);
    EXPECT_EQ(inv.admins[0].id, u"admin");
    EXPECT_EQ(inv.admins[0].password, u"xxxxxx");
    ASSERT_EQ(inv.nodes.size(), 1u);
    EXPECT_EQ(inv.nodes[0].name, u"quillmere");
    // The demo server has one administrator and one node with four filespaces.
    EXPECT_EQ(inv.nodes[0].fileSpaces.size(), 4u);
}

}  // namespace
