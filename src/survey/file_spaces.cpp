#include "survey/file_spaces.h"

#include <algorithm>
#include <iterator>

#include "client/session.h"
#include "report/console_report.h"
#include "survey/interruption.h"
#include "text/utf8_text.h"

namespace nimbrel {

bool isApiFileSpaceType(std::u16string_view type) {
    // Case-sensitive; a type shorter than four characters never matches.
    return type.substr(0, 4) == u"API:";
}

StepResult enumerateFileSpaces(Handle handle, const char16_t* pattern, Output& console,
                               FileSpaceQuery& query, FileSpaceList& list, NodeOutcome* outcome) {
    list.names.clear();

    std::int16_t rc = beginFileSpaceQuery(handle, pattern, query);
    if (interrupted()) {
        return stepInterrupted();
    }
    if (rc != kRcOk) {
        return stepFailed(rc, LibraryFailure::FileSpaceQuery);
    }

    printFileSpaceTableHead(console);
    // Those passed over go after the listed ones, whose places in the
    // outcome are the list's, for the scans to fill in.
    std::vector<FileSpaceOutcome> passedOver;
    // A reply that comes back with an interruption is not used: the run
    // stops where it is.
    while ((rc = fetchFileSpace(handle, query)) == kRcMoreData && !interrupted()) {
        FileSpaceFields fs = readFileSpace(query);
        const bool reached = isApiFileSpaceType(fs.type);
        if (outcome != nullptr) {
            FileSpaceOutcome& kept =
                reached ? outcome->fileSpaces.emplace_back() : passedOver.emplace_back();
            appendUtf8(kept.name, fs.name);
            appendUtf8(kept.type, fs.type);
            kept.unicode = fs.unicode;
            kept.surveyed = reached;
        }
        if (!reached) {
            continue;
        }
        printFileSpaceRow(console, fs);
        list.names.emplace_back(fs.name);
    }
    if (outcome != nullptr) {
        std::move(passedOver.begin(), passedOver.end(), std::back_inserter(outcome->fileSpaces));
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
