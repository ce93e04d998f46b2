#include "survey/file_spaces.h"

#include "client/session.h"
#include "text/format.h"
#include "text/rule_line.h"

namespace nimbrel {

namespace {

constexpr const char* kQueryFailed = "nimbrel error in hvnBeginQueryFS. rcMsg=%s\n";

}  // namespace

bool isApiFileSpaceType(std::u16string_view type) {
    // Case-sensitive; a type shorter than four characters never matches.
    return type.substr(0, 4) == u"API:";
}

StepResult enumerateFileSpaces(Handle handle, const RunSettings& settings, Output& console,
                               FileSpaceQuery& query, FileSpaceList& list) {
    list.names.clear();

    std::int16_t rc = beginFileSpaceQuery(handle, std::data(settings.fsname), query);
    if (rc != kRcOk) {
        return stepFailed(rc, kQueryFailed);
    }

    putNarrow(console, "\n\n");
    putNarrow(console, kRuleLine);
    putNarrow(console, "FILE SPACE NAME           TYPE                 UNICODE\n");
    putNarrow(console, kRuleLine);

    while ((rc = fetchFileSpace(handle, query)) == kRcMoreData) {
        FileSpaceFields fs = readFileSpace(query);
        if (!isApiFileSpaceType(fs.type)) {
            continue;
        }
        printFormat(console, "%-25s %-20s %s\n", {fs.name, fs.type, fs.unicode ? "YES" : "NO"});
        list.names.emplace_back(fs.name);
    }
    // Unlike an object scan, this query ends with 0 as well as with 121.
    if (rc != kRcNoMore && rc != kRcOk) {
        return stepFailed(rc, kQueryFailed);
    }

    // A failed end of this query is not reported: the list is complete and
    // the scans that follow will show any fault of the session themselves.
    endQuery(handle);
    return {};
}

}  // namespace nimbrel
