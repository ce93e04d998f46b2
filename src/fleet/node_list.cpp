#include "fleet/node_list.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "survey/run_settings.h"
#include "text/whole_io.h"

namespace nimbrel {

namespace {

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

bool readNodeList(int fd, std::string_view source, std::vector<std::string>& names,
                  std::string& complaint) {
    std::string text;
    if (!readWhole(fd, text)) {
        complaint = std::string(source) + ": " + std::strerror(errno);
        return false;
    }
    std::unordered_map<std::string_view, std::size_t> seen;
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        // A list saved with CR LF line ends reads as one saved with LF.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++lineNumber;
        if (isBlank(line) || line.front() == '#') {
            continue;
        }
        const std::string where = std::string(source) + ":" + std::to_string(lineNumber) + ": ";
        if (line.size() > kMaxNameBytes) {
            complaint = where + "the node name cannot exceed 64 characters";
            return false;
        }
        if (line.find('\0') != std::string_view::npos) {
            complaint = where + "the node name holds a NUL byte";
            return false;
        }
        const auto [previous, added] = seen.emplace(line, lineNumber);
        if (!added) {
            complaint = where + "the node name was already given on line " +
                        std::to_string(previous->second);
            return false;
        }
        names.emplace_back(line);
    }
    if (names.empty()) {
        complaint = std::string(source) + ": no node name in the list";
        return false;
    }
    return true;
}

}  // namespace nimbrel
