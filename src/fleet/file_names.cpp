/*
 * Turns a node name into the names of the files its process writes: safeFileTag escapes the name
 * into a tag, reportFileName and the detail file names are built on that tag, and filesNodeWrote
 * picks from a node's outcome which of those names it may have written.
 */
#include "fleet/file_names.h"

#include "report/detail_files.h"
#include "text/wide_text.h"

namespace nimbrel {

namespace {

// A leading '.' is escaped so a tag never starts with a dot: "." becomes "%2E" and ".." becomes
// "%2E.".
bool needsEscape(unsigned char byte, bool first) {
    return byte == '%' || byte == '/' || byte < 0x20 || byte == 0x7F || (first && byte == '.');
}

}  // namespace

std::string safeFileTag(std::string_view nodename) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string tag;
    for (std::size_t i = 0; i < nodename.size(); ++i) {
        const auto byte = static_cast<unsigned char>(nodename[i]);
        if (needsEscape(byte, i == 0)) {
            tag += '%';
            // The high then the low four bits pick the two digits: '/' (0x2F) becomes "%2F".
            tag += kHex[byte >> 4];
            tag += kHex[byte & 0xF];
        } else {
            tag += static_cast<char>(byte);
        }
    }
    return tag;
}

std::string reportFileName(std::string_view tag) {
    return "nimbrel_report_" + std::string(tag) + ".txt";
}

std::vector<std::string> nodeFileNames(std::string_view nodename, bool verbose) {
    const std::string tag = safeFileTag(nodename);
    std::vector<std::string> names = {reportFileName(tag)};
    if (verbose) {
        // The node's survey names its detail files after the tag as wide
        // text, one character for each byte.
        std::u16string wideTag(tag.size(), u'\0');
        widenBytes(tag, wideTag.data(), tag.size());
        for (std::string& name : detailFileNames(wideTag)) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

std::vector<std::string> filesNodeWrote(std::string_view nodename, const NodeOutcome& result,
                                        bool verbose) {
    // A process that crashed or timed out after starting, with no report named, may have written
    // any of its files, so every name is listed.
    const bool untold =
        result.report.empty() && result.started >= 0 &&
        (result.status == NodeStatus::Crashed || result.status == NodeStatus::TimedOut);
    if (untold) {
        return nodeFileNames(nodename, verbose);
    }
    if (result.report.empty()) {
        return {};
    }
    // Detail files are counted only once the file space count is known (not negative).
    return nodeFileNames(nodename, verbose && result.fileSpaceCount >= 0);
}

}  // namespace nimbrel
