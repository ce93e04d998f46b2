/*
 * Converts single fields of the fleet's TSV files both ways: escaping text, writing counts and
 * bytes with unknown counts left empty, splitting a row into unescaped fields, and parsing
 * digit-only numbers. appendColumn and readColumn switch on a column's kind and reach the row's
 * member through the column's member pointer, so one column table drives both writing and reading.
 * Times differ by form: raw seconds in the journal, a UTC timestamp in summaries, which readColumn
 * refuses.
 */
#include "fleet/tsv_fields.h"

#include <charconv>

#include "fleet/run_record.h"
#include "fleet/utc_time.h"
#include "text/format.h"

namespace nimbrel {

namespace {

// Digits alone, as the files hold them: no blank, no "+", no "0x", and no
// "-" unless `signedField` (a return code).
template <typename Number>
bool parseDigits(std::string_view field, Number& value, bool signedField = false) {
    // The '-' is skipped only for the digit check below; from_chars still parses the whole field,
    // so "-12" gives -12, while "-" or "--1" leave no leading digit and fail.
    const std::string_view digits =
        signedField && !field.empty() && field.front() == '-' ? field.substr(1) : field;
    // A required first digit refuses "-1" as a count, since from_chars would read a sign for a
    // signed type, and refuses "-0" as bytes.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') {
        return false;
    }
    const char* end = field.data() + field.size();
    // The whole field must be consumed and fit: "1 " stops early and "9223372036854775808" is out
    // of range. With a trailing character `value` is already set even though false is returned.
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    return error == std::errc() && stop == end;
}

}  // namespace

void appendEscaped(std::string& row, std::string_view value) {
    // Only these four characters change, so any other bytes, UTF-8 included, pass through;
    // splitFields undoes exactly these four escapes.
    for (char ch : value) {
        switch (ch) {
            case '\t':
                row += "\\t";
                break;
            case '\n':
                row += "\\n";
                break;
            case '\r':
                row += "\\r";
                break;
            case '\\':
                row += "\\\\";
                break;
            default:
                row += ch;
        }
    }
}

void appendCount(std::string& row, std::int64_t value) {
    // A negative count means unknown and leaves the field empty rather than writing "-1".
    if (value >= 0) {
        char digits[kNumberChars];
        row.append(std::data(digits), formatNumber(value, std::data(digits)));
    }
}

void appendBytes(std::string& row, std::int64_t count, std::uint64_t bytes) {
    // Bytes have no unknown value of their own, so the count beside them decides: count -1 with 99
    // bytes writes nothing, while count 0 with 99 bytes writes "99".
    if (count >= 0) {
        row += std::to_string(bytes);
    }
}

bool splitFields(std::string_view row, std::vector<std::string>& fields) {
    // Starting with one empty field makes an empty row give one empty field, and each TAB opens
    // the next, so "a\t\tc\t" gives four fields, the last empty.
    fields.assign(1, std::string());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char ch = row[i];
        if (ch == '\t') {
            fields.emplace_back();
            continue;
        }
        if (ch != '\\') {
            fields.back() += ch;
            continue;
        }
        // A backslash as the row's last character has nothing to escape, so the row is refused.
        if (++i == row.size()) {
            return false;
        }
        switch (row[i]) {
            case 't':
                fields.back() += '\t';
                break;
            case 'n':
                fields.back() += '\n';
                break;
            case 'r':
                fields.back() += '\r';
                break;
            case '\\':
                fields.back() += '\\';
                break;
            // Any other escape, such as "\x", is not one that appendEscaped writes.
            default:
                return false;
        }
    }
    return true;
}

bool parseCount(std::string_view field, std::int64_t& count) {
    if (field.empty()) {
        // Empty reads back as -1, the unknown value that appendCount writes as an empty field, so
        // a round trip keeps it.
        count = -1;
        return true;
    }
    return parseDigits(field, count);
}

bool parseBytes(std::string_view field, std::uint64_t& bytes) {
    if (field.empty()) {
        // Empty bytes read as 0; whether they are shown again depends on the count column, which
        // is read separately.
        bytes = 0;
        return true;
    }
    return parseDigits(field, bytes);
}

bool parseReturnCode(std::string_view field, std::optional<std::int16_t>& rc) {
    // Cleared first, so an empty or refused field never leaves an earlier code behind.
    rc.reset();
    if (field.empty()) {
        return true;
    }
    std::int16_t value = 0;
    if (!parseDigits(field, value, true)) {
        return false;
    }
    rc = value;
    return true;
}

template <typename Row>
void appendColumn(std::string& out, const Column<Row>& column, const Row& row, RowForm form) {
    switch (column.kind) {
        case ColumnKind::Text:
        case ColumnKind::OptionalText:
            appendEscaped(out, row.*column.text);
            return;
        case ColumnKind::Count:
            appendCount(out, row.*column.count);
            return;
        case ColumnKind::Bytes:
            // Bytes also read the column's count pointer, so they vanish together with an unknown
            // count.
            appendBytes(out, row.*column.count, row.*column.bytes);
            return;
        case ColumnKind::Flag:
            // The column supplies its own words, for example "YES"/"NO" for unicode and "yes"/"no"
            // for surveyed.
            out += row.*column.flag ? column.yes : column.no;
            return;
        case ColumnKind::Status:
            out += statusWord(row.*column.status);
            return;
        case ColumnKind::Time:
            // The journal keeps raw seconds, with -1 left empty, so it can be read back; a summary
            // turns 1797134706 into a readable UTC timestamp.
            if (form == RowForm::Journal) {
                appendCount(out, row.*column.count);
            } else {
                out += utcTimestamp(row.*column.count);
            }
            return;
        case ColumnKind::ReturnCode:
            // A missing return code leaves the field empty; a negative one keeps its minus sign,
            // for example -50.
            if (const std::optional<std::int16_t>& rc = row.*column.rc; rc) {
                out += std::to_string(*rc);
            }
            return;
    }
}

template <typename Row>
bool readColumn(std::string_view field, const Column<Row>& column, Row& row, RowForm form) {
    switch (column.kind) {
        case ColumnKind::Text:
        case ColumnKind::OptionalText:
            row.*column.text = field;
            return true;
        case ColumnKind::Count:
            return parseCount(field, row.*column.count);
        case ColumnKind::Bytes:
            return parseBytes(field, row.*column.bytes);
        case ColumnKind::Flag:
            // This is set before the word is checked, so a field that is neither word stores false
            // and then also returns false.
            row.*column.flag = field == column.yes;
            return field == column.yes || field == column.no;
        case ColumnKind::Status:
            return statusOfWord(field, row.*column.status);
        case ColumnKind::Time:
            // Summary timestamps are never parsed back, so a Time field fails in Summary form even
            // when it holds bare seconds.
            return form == RowForm::Journal && parseCount(field, row.*column.count);
        case ColumnKind::ReturnCode:
            return parseReturnCode(field, row.*column.rc);
    }
    // Reached only for a kind value outside the listed enumerators.
    return false;
}

// Explicit instantiations for the node, file space and history rows, so the template bodies can
// stay in this file.
template void appendColumn(std::string&, const NodeColumn&, const NodeOutcome&, RowForm);
template void appendColumn(std::string&, const FileSpaceColumn&, const FileSpaceOutcome&, RowForm);
template bool readColumn(std::string_view, const NodeColumn&, NodeOutcome&, RowForm);
template bool readColumn(std::string_view, const FileSpaceColumn&, FileSpaceOutcome&, RowForm);
template void appendColumn(std::string&, const HistoryColumn&, const RunHistoryRow&, RowForm);
template bool readColumn(std::string_view, const HistoryColumn&, RunHistoryRow&, RowForm);

}  // namespace nimbrel
