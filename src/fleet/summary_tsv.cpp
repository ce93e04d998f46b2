#include "fleet/summary_tsv.h"

#include <cstdint>

#include "text/format.h"

namespace nimbrel {

namespace {

// A count, or nothing when it is not known.
void appendCount(std::string& out, std::int64_t value) {
    if (value >= 0) {
        char digits[kNumberChars];
        out.append(std::data(digits), formatNumber(value, std::data(digits)));
    }
}

}  // namespace

void appendEscaped(std::string& row, std::string_view value) {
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

std::string_view nodeSummaryHeader() {
    return "node\tstatus\tmessage\tfile_spaces\tdes56_backup\tdes56_archive\treport\n";
}

std::string_view fileSpaceSummaryHeader() {
    return "node\tfile_space\ttype\tunicode\tdes56_backup\tdes56_archive\n";
}

void appendNodeRow(std::string& out, const NodeRecord& node) {
    appendEscaped(out, node.name);
    out += '\t';
    out += statusWord(node.status);
    out += '\t';
    appendEscaped(out, node.message);
    out += '\t';
    appendCount(out, node.fileSpaceCount);
    out += '\t';
    appendCount(out, node.backup);
    out += '\t';
    appendCount(out, node.archive);
    out += '\t';
    appendEscaped(out, node.report);
    out += '\n';
}

void appendFileSpaceRow(std::string& out, std::string_view node, const FileSpaceRecord& fileSpace) {
    appendEscaped(out, node);
    out += '\t';
    appendEscaped(out, fileSpace.name);
    out += '\t';
    appendEscaped(out, fileSpace.type);
    out += '\t';
    out += fileSpace.unicode ? "YES" : "NO";
    out += '\t';
    appendCount(out, fileSpace.backup);
    out += '\t';
    appendCount(out, fileSpace.archive);
    out += '\n';
}

std::string nodeSummaryTsv(const RunRecord& run) {
    std::string out(nodeSummaryHeader());
    for (const NodeRecord& node : run.nodes) {
        appendNodeRow(out, node);
    }
    return out;
}

std::string fileSpaceSummaryTsv(const RunRecord& run) {
    std::string out(fileSpaceSummaryHeader());
    for (const NodeRecord& node : run.nodes) {
        for (const FileSpaceRecord& fileSpace : node.fileSpaces) {
            appendFileSpaceRow(out, node.name, fileSpace);
        }
    }
    return out;
}

}  // namespace nimbrel
