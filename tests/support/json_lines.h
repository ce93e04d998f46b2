// A JSON document read back with Python's own parser (e2e/read_json.py):
// a line "PATH = VALUE" for each value, in the document's order.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace nimbrel::testing {

/// The document at `document` as the parser reads it, or its complaint.
inline std::string parsedJson(const std::filesystem::path& document) {
    const std::string command =
        std::string("python3 '") + NIMBREL_READ_JSON_SCRIPT + "' '" + document.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    if (pipe == nullptr) {
        return out;
    }
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(std::data(chunk), 1, sizeof chunk, pipe.get())) > 0) {
        out.append(std::data(chunk), got);
    }
    return out;
}

}  // namespace nimbrel::testing
