// The program's whole conversation with the built-in demo server, checked
// against the demo inventory as written in hvnapi/examples/demo.inv.
#include <gtest/gtest.h>

#include "demo_inventory.h"
#include "sim_client.h"
#include "sim_control.h"
#include "utf.h"

namespace {

using simtest::FileSpaceRow;
using simtest::ObjectRow;

// Each test starts from a fresh simulator holding the demo inventory, with the library set up and
// one session signed on.
class DemoWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        hvnsim::resetSimulator(hvnsim::demoInventoryText());
        ASSERT_EQ(simtest::setUpLibrary(), 0);
        handle = simtest::signOn();
        ASSERT_NE(handle, 0u);
    }
    hvnHandle handle = 0;
};

TEST_F(DemoWalk, LibraryVersionIsTheDefault) {
    hvnVersionRecord version{};
    version.stVersion = 2;
    ASSERT_EQ(hvnGetLibraryVersion(&version), 0);
    // Unary plus promotes the small integer fields, so a failure prints numbers, not characters.
    EXPECT_EQ(+version.stVersion, 2);
    EXPECT_EQ(+version.version, 8);
    EXPECT_EQ(+version.release, 1);
    EXPECT_EQ(+version.level, 11);
    EXPECT_EQ(+version.subLevel, 0);
    EXPECT_EQ(+version.unicode, 1u);
}

TEST_F(DemoWalk, FileSpacesInInventoryOrder) {
    const auto listing = simtest::listFileSpaces(handle, u"*");
    const std::vector<FileSpaceRow> expected = {
        {u"/HVN4SRB", u"API:HVN4SRB", 1},
        {u"/payroll", u"API:ORACLE", 0},
        {u"/home", u"UNIX", 1},
        {u"/exports", u"api:lower", 1},
    };
    EXPECT_EQ(listing.rows, expected);
    EXPECT_EQ(listing.end, 121);
}

TEST_F(DemoWalk, PatternSelectsFileSpaces) {
    // Matching is case-sensitive and '*' takes the rest, so of the four names only /payroll begins
    // with "/p".
    const auto listing = simtest::listFileSpaces(handle, u"/p*");
    ASSERT_EQ(listing.rows.size(), 1u);
    EXPECT_EQ(listing.rows[0].name, u"/payroll");
}

// Totals are 8 backups and 4 archives; each listing must end with 121.
TEST_F(DemoWalk, ObjectCountsOfEveryFileSpace) {
    struct Counts {
        std::u16string fs;
        std::size_t backups;
        std::size_t archives;
    };
    const Counts expected[] = {
        {u"/HVN4SRB", 3, 2}, {u"/payroll", 2, 1}, {u"/home", 2, 0}, {u"/exports", 1, 1}};
    for (const Counts& c : expected) {
        const auto backups = simtest::listBackups(handle, c.fs);
        const auto archives = simtest::listArchives(handle, c.fs);
        // On failure the file space name is printed as UTF-8.
        EXPECT_EQ(backups.rows.size(), c.backups) << hvnsim::utf16ToUtf8(c.fs);
        EXPECT_EQ(archives.rows.size(), c.archives) << hvnsim::utf16ToUtf8(c.fs);
        EXPECT_EQ(backups.end, 121);
        EXPECT_EQ(archives.end, 121);
    }
}

// é, û and ô lie in the ISO 8859-1 range and € (U+20AC) lies beyond it; each must come back as the
// same 16-bit units.
TEST_F(DemoWalk, LatinOneAndWiderNamesComeThroughWhole) {
    const std::vector<ObjectRow> payroll = {
        {u"/donn\u00E9es/\u00E9t\u00E9", u"/bilan.dbf", 0, 3001, 1, 0, 20971520, 0, 0x08},
        {u"/donn\u00E9es", u"/salaires-ao\u00FBt.dbf", 0, 3002, 2, 0, 4194304, 2, 0},
    };
    EXPECT_EQ(simtest::listBackups(handle, u"/payroll").rows, payroll);
    const std::vector<ObjectRow> payrollArchive = {
        {u"/donn\u00E9es/\u00E9t\u00E9", u"/cl\u00F4ture.arc", 0, 4001, 0, 0, 1048576, 1, 0x08},
    };
    EXPECT_EQ(simtest::listArchives(handle, u"/payroll").rows, payrollArchive);
    const auto home = simtest::listBackups(handle, u"/home").rows;
    ASSERT_EQ(home.size(), 2u);
    EXPECT_EQ(home[1], (ObjectRow{u"/bob", u"/prix-\u20AC.csv", 0, 5002, 1, 0, 8192, 1, 0x04}));
}

TEST_F(DemoWalk, HandlesCountFromOneAndSessionsAreIndependent) {
    EXPECT_EQ(handle, 1u);
    const hvnHandle second = simtest::signOn();
    EXPECT_EQ(second, 2u);
    simtest::FileSpaceQuery query(u"*");
    // Type 3 with a file space record opens a query on the first session only.
    ASSERT_EQ(hvnBeginQuery(handle, 3, &query.record), 0);
    // An open query on one session does not block the other.
    EXPECT_EQ(simtest::listBackups(second, u"/home").rows.size(), 2u);
    EXPECT_EQ(hvnTerminate(second), 0);
    EXPECT_EQ(hvnEndQuery(handle), 0);
    EXPECT_EQ(hvnTerminate(handle), 0);
    EXPECT_EQ(hvnTearDown(1), 0);
}

// Signing off with a query open reads the query's record once more: a record
// kept until then passes, one that changed in the meantime (released by the
// caller and its memory used again) is reported, and the session ends anyway.
TEST_F(DemoWalk, SignOffWithAnOpenQueryReadsItsRecordOnceMore) {
    simtest::FileSpaceQuery kept(u"*");
    // The record stays alive until after the sign-off, so the second read finds it as it was and
    // terminate answers 0.
    ASSERT_EQ(hvnBeginQuery(handle, 3, &kept.record), 0);
    EXPECT_EQ(hvnTerminate(handle), 0);

    const hvnHandle second = simtest::signOn();
    simtest::ObjectQuery changed(u"/home");
    ASSERT_EQ(hvnBeginQuery(second, 1, &changed.backup), 0);
    // Writing 0xDEAD into stVersion after the query began is the change the second read finds,
    // reported by terminate as 9028.
    changed.backup.stVersion = 0xDEAD;
    EXPECT_EQ(hvnTerminate(second), 9028);
    // The session is already gone, so ending its query is refused with 9013.
    EXPECT_EQ(hvnEndQuery(second), 9013);
}

}  // namespace
