#include "survey/file_spaces.h"

#include "client/session.h"
#include "report/console_report.h"

namespace nimbrel {

bool isApiFileSpaceType(std::u16string_view type) {
    // Case-sensitive; a type shorter than four characters never matches.
    return type.substr(0, 4) == u"API:";
}

StepResult enumerateFileSpaces(Handle handle, const char16_t* pattern, Output& console,
                               FileSpaceQuery& query, FileSpaceList& list) {
    list.names.clear();

    std::int16_t rc = beginFileSpaceQuery(handle, pattern, query);
    if (rc != kRcOk) {
        return stepFailed(rc, LibraryFailure::FileSpaceQuery);
    }

    printFileSpaceTableHead(console);
    while ((rc = fetchFileSpace(handle, query)) == kRcMoreData) {
        FileSpaceFields fs = readFileSpace(query);
        if (!isApiFileSpaceType(fs.type)) {
            continue;
        }
        printFileSpaceRow(console, fs);
        list.names.emplace_back(fs.name);
    }
    // Unlike an object scan, this query ends with 0 as well as with 121.
    if (rc != kRcNoMore && rc != kRcOk) {
        return stepFailed(rc, LibraryFailure::FileSpaceQuery);
    }

    // A failed end of this query is not reported: the list is complete and
    // the scans that follow will show any fault of the session themselves.
    endQuery(handle);
    return {};
}

}  // namespace nimbrel
