/*
 * Masks the started and finished columns (indices 12 and 13 of 19) in every row after the first of
 * a node summary, keeping the header verbatim and each row's line end only where the input had
 * one.
 */
#include "support/node_summary.h"

#include <regex>
#include <vector>

namespace nimbrel::testing {

namespace {

constexpr std::size_t kColumns = 19;
constexpr std::size_t kStarted = 12;
constexpr std::size_t kFinished = 13;

// Splits on tabs: n tabs give n+1 fields, and an empty row gives one empty field.
std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> out(1);
    for (char ch : row) {
        if (ch == '\t') {
            out.emplace_back();
        } else {
            out.back() += ch;
        }
    }
    return out;
}

std::string masked(const std::string& row) {
    static const std::regex kUtc(
        "[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])"
        "T([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]Z");
    std::vector<std::string> columns = fields(row);
    if (columns.size() != kColumns) {
        return "<bad times>" + row;
    }
    std::string& started = columns[kStarted];
    std::string& finished = columns[kFinished];
    // Both empty are kept; only one empty fails the match below and marks the row.
    if (!(started.empty() && finished.empty())) {
        // The form fixes the width of every field, so that the text's order
        // is the times' order.
        if (!std::regex_match(started, kUtc) || !std::regex_match(finished, kUtc) ||
            finished < started) {
            return "<bad times>" + row;
        }
        started = kTime;
        finished = kTime;
    }
    std::string out;
    // Rejoins the fields with tabs, so an unmasked row comes back byte for byte.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        out += (i == 0 ? "" : "\t") + columns[i];
    }
    return out;
}

}  // namespace

std::string maskedNodeSummary(const std::string& bytes) {
    std::string out;
    std::size_t at = 0;
    bool header = true;
    // A final '\n' moves `at` to the size and ends the loop, so no empty row follows it; but
    // "h\n\nr" masks the empty middle row, whose single field gives "<bad times>".
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        const bool whole = end != std::string::npos;
        end = whole ? end : bytes.size();
        const std::string row = bytes.substr(at, end - at);
        out += header ? row : masked(row);
        out += whole ? "\n" : "";
        header = false;
        at = end + 1;
    }
    return out;
}

}  // namespace nimbrel::testing
