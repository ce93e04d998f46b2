#include "fleet/tsv_fields.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbrel {
namespace {

// Each value escaped as the files hold it, and read back as it was.
TEST(TsvFieldsTest, ValuesAreEscapedAndReadBack) {
    struct Case {
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a\tb", "a\\tb"},
        {"a\nb", "a\\nb"},
        {"a\r\nb", "a\\r\\nb"},
        {"back\\slash", "back\\\\slash"},
        {"\\t", "\\\\t"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"\"quoted", "\"quoted"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string row;
        appendEscaped(row, c.value);
        EXPECT_EQ(row, c.expected) << c.value;
        std::vector<std::string> fields;
        ASSERT_TRUE(splitFields(row + "\tnext", fields)) << row;
        EXPECT_EQ(fields, (std::vector<std::string>{c.value, "next"})) << row;
    }
}

TEST(TsvFieldsTest, RowsSplitAtTabsAndRefuseForeignEscapes) {
    std::vector<std::string> fields;
    ASSERT_TRUE(splitFields("", fields));
    EXPECT_EQ(fields, std::vector<std::string>{""});
    ASSERT_TRUE(splitFields("a\t\tc\t", fields));
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "", "c", ""}));
    EXPECT_FALSE(splitFields("a\\x", fields));
    EXPECT_FALSE(splitFields("ends in \\", fields));
}

TEST(TsvFieldsTest, CountsAndBytesAreDigitsAlone) {
    std::int64_t count = 0;
    EXPECT_TRUE(parseCount("", count));
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(parseCount("9223372036854775807", count));
    EXPECT_EQ(count, std::numeric_limits<std::int64_t>::max());
    for (const char* bad : {"9223372036854775808", "-1", "+1", " 1", "1 ", "0x1", "1,000"}) {
        EXPECT_FALSE(parseCount(bad, count)) << bad;
    }
    std::uint64_t bytes = 7;
    EXPECT_TRUE(parseBytes("", bytes));
    EXPECT_EQ(bytes, 0U);
    EXPECT_TRUE(parseBytes("18446744073709551615", bytes));
    EXPECT_EQ(bytes, std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(parseBytes("18446744073709551616", bytes));
    EXPECT_FALSE(parseBytes("-0", bytes));

    // Return codes are signed 16-bit numbers; a sign alone, "+" or a "-"
    // before anything but a digit is not one.
    std::optional<std::int16_t> rc = 5;
    EXPECT_TRUE(parseReturnCode("", rc));
    EXPECT_FALSE(rc.has_value());
    EXPECT_TRUE(parseReturnCode("-32768", rc));
    EXPECT_EQ(rc, std::optional<std::int16_t>(-32768));
    EXPECT_TRUE(parseReturnCode("4720", rc));
    EXPECT_EQ(rc, std::optional<std::int16_t>(4720));
    for (const char* bad : {"32768", "-32769", "-", "+1", "--1", "- 1", " 1", "1 ", "0x1"}) {
        EXPECT_FALSE(parseReturnCode(bad, rc)) << bad;
    }

    std::string row;
    appendCount(row, -1);
    appendCount(row, 42);
    appendBytes(row, -1, 99);
    row += '|';
    appendBytes(row, 0, 99);
    EXPECT_EQ(row, "42|99");
}

// A column's value as each kind writes it in a summary and in the journal,
// and read back from the journal as it was: a count not known and the
// bytes beside it empty, the flag's own words, times for people in a
// summary and their seconds in the journal.
TEST(TsvFieldsTest, EachKindOfColumnIsWrittenAndReadBack) {
    NodeOutcome node;
    node.name = "a\tb";
    node.status = NodeStatus::TimedOut;
    node.fileSpaceCount = 0;
    node.backupActive = 12;
    node.backupBytes = 99;  // beside a backup count not known
    node.archive = 0;
    node.archiveBytes = 18446744073709551615ULL;
    node.started = 1797134706;
    node.rc = -12;
    FileSpaceOutcome fs;
    fs.unicode = true;
    fs.surveyed = false;
    struct Case {
        std::string summary;
        std::string journal;
    };
    const std::pair<const NodeColumn*, Case> nodeCases[] = {
        {&nodeColumn("node"), {"a\\tb", "a\\tb"}},
        {&nodeColumn("message"), {"", ""}},
        {&nodeColumn("status"), {"timed-out", "timed-out"}},
        {&nodeColumn("file_spaces"), {"0", "0"}},
        {&nodeColumn("file_spaces_skipped"), {"", ""}},
        {&nodeColumn("des56_backup_active"), {"12", "12"}},
        {&nodeColumn("des56_backup_bytes"), {"", ""}},
        {&nodeColumn("des56_archive_bytes"), {"18446744073709551615", "18446744073709551615"}},
        {&nodeColumn("started"), {"2026-12-13T04:05:06Z", "1797134706"}},
        {&nodeColumn("finished"), {"", ""}},
        {&nodeColumn("rc"), {"-12", "-12"}},
        {&nodeColumn("sign_on_refused"), {"no", "no"}},
    };
    for (const auto& [column, c] : nodeCases) {
        std::string summary;
        std::string journal;
        appendColumn(summary, *column, node, RowForm::Summary);
        appendColumn(journal, *column, node, RowForm::Journal);
        EXPECT_EQ(summary, c.summary) << column->name;
        EXPECT_EQ(journal, c.journal) << column->name;
        std::vector<std::string> fields;
        ASSERT_TRUE(splitFields(journal, fields)) << column->name;
        NodeOutcome read;
        if (column->kind == ColumnKind::Bytes) {
            read.*column->count =
                node.*column->count;  // the count beside them, a column of its own
        }
        ASSERT_TRUE(readColumn(fields[0], *column, read, RowForm::Journal)) << column->name;
        std::string again;
        appendColumn(again, *column, read, RowForm::Journal);
        EXPECT_EQ(again, journal) << column->name;
    }
    const std::pair<const FileSpaceColumn*, std::string> fileSpaceCases[] = {
        {&fileSpaceColumn("unicode"), "YES"},
        {&fileSpaceColumn("surveyed"), "no"},
    };
    for (const auto& [column, expected] : fileSpaceCases) {
        std::string field;
        appendColumn(field, *column, fs, RowForm::Summary);
        EXPECT_EQ(field, expected) << column->name;
        FileSpaceOutcome read;
        ASSERT_TRUE(readColumn(field, *column, read, RowForm::Summary)) << column->name;
        EXPECT_EQ(read.*column->flag, fs.*column->flag) << column->name;
    }
}

// A field that is not a value of its column's kind, as the file writes it,
// is refused; the summaries' times are not read back.
TEST(TsvFieldsTest, AFieldNotOfItsColumnsKindIsRefused) {
    const std::pair<const NodeColumn*, std::string_view> nodeCases[] = {
        {&nodeColumn("status"), "fine"},    {&nodeColumn("status"), "OK"},
        {&nodeColumn("file_spaces"), "-1"}, {&nodeColumn("des56_backup_bytes"), "+5"},
        {&nodeColumn("rc"), "99999"},       {&nodeColumn("sign_on_refused"), "YES"},
    };
    for (const auto& [column, field] : nodeCases) {
        NodeOutcome read;
        EXPECT_FALSE(readColumn(field, *column, read, RowForm::Journal)) << column->name;
    }
    NodeOutcome read;
    EXPECT_FALSE(readColumn("2026-12-13T04:05:06Z", nodeColumn("started"), read, RowForm::Summary));
    EXPECT_FALSE(readColumn("1797134706", nodeColumn("started"), read, RowForm::Summary));
    FileSpaceOutcome fs;
    EXPECT_FALSE(readColumn("yes", fileSpaceColumn("unicode"), fs, RowForm::Summary));
    EXPECT_FALSE(readColumn("NO", fileSpaceColumn("surveyed"), fs, RowForm::Summary));
}

}  // namespace
}  // namespace nimbrel
