#include "survey/file_spaces.h"

#include "client/session.h"
#include "report/console_report.h"
#include "survey/interruption.h"

namespace nimbrel {

bool isApiFileSpaceType(std::u16string_view type) {
    // Case-sensitive; a type shorter than four characters never matches.
    return type.substr(0, 4) == u"API:";
}

StepResult enumerateFileSpaces(Handle handle, const char16_t* pattern, Output& console,
                               FileSpaceQuery& query, FileSpaceList& list, SurveyTally* tally) {
    list.names.clear();

    std::int16_t rc = beginFileSpaceQuery(handle, pattern, query);
    if (interrupted()) {
        return stepInterrupted();
    }
    if (rc != kRcOk) {
        return stepFailed(rc, LibraryFailure::FileSpaceQuery);
    }

    printFileSpaceTableHead(console);
    // A reply that comes back with an interruption is not used: the run
    // stops where it is.
    while ((rc = fetchFileSpace(handle, query)) == kRcMoreData && !interrupted()) {
        FileSpaceFields fs = readFileSpace(query);
        if (!isApiFileSpaceType(fs.type)) {
            if (tally != nullptr) {
                tally->skipped.push_back(
                    {std::u16string(fs.name), std::u16string(fs.type), fs.unicode});
            }
            continue;
        }
        printFileSpaceRow(console, fs);
        list.names.emplace_back(fs.name);
        if (tally != nullptr) {
            tally->fileSpaces.push_back(
                {std::u16string(fs.name), std::u16string(fs.type), fs.unicode});
        }
    }
    if (interrupted()) {
        return stepInterrupted();
    }
    // Unlike an object scan, this query ends with 0 as well as with 121.
    if (rc != kRcNoMore && rc != kRcOk) {
        return stepFailed(rc, LibraryFailure::FileSpaceQuery);
    }

    // A failed end of this query is not reported: the list is complete and
    // the scans that follow will show any fault of the session themselves.
    endQuery(handle);
    if (interrupted()) {
        return stepInterrupted();
    }
    return {};
}

}  // namespace nimbrel
