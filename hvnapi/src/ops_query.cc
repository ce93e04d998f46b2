/*
 * Opens and closes queries on a session. beginQuery checks, in this order, the phase, the handle,
 * that no query is open, the query type, the record pointer and its leading structure version,
 * then hands a file-space record to openFileSpaceQuery and a backup or archive record to
 * openObjectQuery. Opening fills session.query with the kind, the file space for object queries
 * and the end code taken from the node or the file space, and sets queryOpen. endQuery clears
 * both, after which a new query may begin.
 */
#include <array>

#include "ops.h"
#include "record_io.h"
#include "return_codes.h"

namespace hvnsim {

namespace {

// The only backup state selector accepted.
constexpr std::uint8_t kAnyState = 0xFF;
constexpr std::uint8_t kObjectTypeFile = 1;

// The field's size is given in bytes and turned into a character count by wideChars before
// reading.
std::u16string nameField(const hvnObjectName* name, std::size_t offset, std::size_t bytes) {
    return readWideField(name, offset, wideChars(bytes));
}

std::int16_t openFileSpaceQuery(Session& session, const void* query) {
    const auto* pattern = loadAt<const hvnChar*>(query, offsetof(hvnFileSpaceQuery, pattern));
    if (pattern == nullptr) {
        return rc::kNullPointer;
    }
    // The query is reset first, so nothing from an earlier query lingers in it.
    session.query = OpenQuery{};
    session.query.kind = QueryKind::kFileSpace;
    session.query.pattern = readWideText(pattern);
    // A file-space query ends with the node's end code; object queries take theirs from the file
    // space.
    session.query.endCode = session.node->fileSpaceEnd;
    session.queryOpen = true;
    return rc::kOk;
}

// The checks both object queries share: the name record and the filter.
std::int16_t checkObjectName(const Session& session, const void* query, const FileSpace*& found) {
    // Both object records keep the name and filter pointers at these shared offsets, so one check
    // serves backup and archive queries.
    const auto* name = loadAt<const hvnObjectName*>(query, kObjectNameAt);
    const auto* filter = loadAt<const hvnChar*>(query, kObjectFilterAt);
    if (name == nullptr || filter == nullptr) {
        return rc::kNullPointer;
    }
    const std::u16string fsName =
        nameField(name, offsetof(hvnObjectName, fsName), sizeof(hvnObjectName::fsName));
    // The file space is found by its exact name; the index holds its position in fileSpaces.
    const auto known = session.node->fileSpaceIndex.find(fsName);
    if (known == session.node->fileSpaceIndex.end()) {
        found = nullptr;
        return rc::kUnknownFileSpace;
    }
    // found points into the node's fileSpaces and is kept in the open query, so it stays valid
    // only while that vector is not resized or replaced.
    found = &session.node->fileSpaces[known->second];
    const std::u16string hl =
        nameField(name, offsetof(hvnObjectName, hlName), sizeof(hvnObjectName::hlName));
    const std::u16string ll =
        nameField(name, offsetof(hvnObjectName, llName), sizeof(hvnObjectName::llName));
    // Only a whole-file-space query passes: high-level name "*", low-level name "\*" and object
    // type 1; an unknown file space has already been refused with kUnknownFileSpace.
    if (hl != u"*" || ll != u"\\*" ||
        loadAt<std::uint8_t>(name, offsetof(hvnObjectName, objType)) != kObjectTypeFile) {
        return rc::kObjectName;
    }
    // The filter must be empty; only its first character is read.
    if (loadAt<char16_t>(filter, 0) != u'\0') {
        return rc::kFilter;
    }
    return rc::kOk;
}

std::int16_t checkBackupSelection(const void* query) {
    // The selector and the whole range bound, checked as zero bytes, must both match.
    if (loadAt<std::uint8_t>(query, offsetof(hvnBackupQuery, stateSelector)) != kAnyState ||
        !allZero(query, offsetof(hvnBackupQuery, rangeBound), sizeof(hvnBackupQuery::rangeBound))) {
        return rc::kBackupSelection;
    }
    return rc::kOk;
}

std::int16_t checkArchiveSelection(const void* query) {
    // Two open ranges, each from 0 to 0xFFFF in its lead and 0 elsewhere.
    constexpr std::array<std::uint16_t, 4> kLeads = {0, 0xFFFF, 0, 0xFFFF};
    for (std::size_t i = 0; i < kLeads.size(); ++i) {
        // The four bounds lie back to back from the range field, so bound i starts i *
        // sizeof(hvnRangeBound) bytes in.
        const std::size_t at = offsetof(hvnArchiveQuery, range) + i * sizeof(hvnRangeBound);
        if (loadAt<std::uint16_t>(query, at + offsetof(hvnRangeBound, lead)) != kLeads[i] ||
            !allZero(query, at + offsetof(hvnRangeBound, rest), sizeof(hvnRangeBound::rest))) {
            return rc::kArchiveSelection;
        }
    }
    const auto* pattern = loadAt<const hvnChar*>(query, offsetof(hvnArchiveQuery, pattern));
    if (pattern == nullptr) {
        return rc::kNullPointer;
    }
    // The archive pattern must be exactly "*".
    if (readWideText(pattern) != u"*") {
        return rc::kArchiveSelection;
    }
    return rc::kOk;
}

std::int16_t openObjectQuery(Session& session, const void* query, QueryKind kind) {
    const bool backup = kind == QueryKind::kBackup;
    const FileSpace* fs = nullptr;
    if (const std::int16_t refused = checkObjectName(session, query, fs)) {
        return refused;
    }
    // Name checks run before selection checks, so a record wrong in both is refused with the
    // name's code.
    if (const std::int16_t refused =
            backup ? checkBackupSelection(query) : checkArchiveSelection(query)) {
        return refused;
    }
    session.query = OpenQuery{};
    session.query.kind = kind;
    session.query.fileSpace = fs;
    session.query.endCode = backup ? fs->backupEnd : fs->archiveEnd;
    session.queryOpen = true;
    return rc::kOk;
}

}  // namespace

std::int16_t beginQuery(Server& server, hvnHandle handle, std::int32_t type, const void* query) {
    if (const std::int16_t refused = phaseGate(server)) {
        return refused;
    }
    Session* session = findSession(server, handle);
    if (session == nullptr) {
        return rc::kUnknownHandle;
    }
    if (session->queryOpen) {
        return rc::kQueryOpen;
    }
    const std::optional<QueryKind> kind = kindOfQueryType(type);
    // Any other type is refused before the record pointer is checked, so a null record with a bad
    // type gives kQueryType.
    if (!kind) {
        return rc::kQueryType;
    }
    if (query == nullptr) {
        return rc::kNullPointer;
    }
    // Every query record starts with its structure version.
    if (loadAt<std::uint16_t>(query, 0) != factsOf(*kind).queryVersion) {
        return rc::kQueryVersion;
    }
    const std::int16_t rc = *kind == QueryKind::kFileSpace
                                ? openFileSpaceQuery(*session, query)
                                : openObjectQuery(*session, query, *kind);
    // Only a successful open keeps the caller's record pointer and its version; on a refusal the
    // helpers leave the session's query and queryOpen untouched.
    if (rc == rc::kOk) {
        session->query.record = query;
        session->query.recordVersion = loadAt<std::uint16_t>(query, 0);
    }
    return rc;
}

std::int16_t endQuery(Server& server, hvnHandle handle) {
    Session* session = nullptr;
    if (const std::int16_t refused = sessionWithOpenQuery(server, handle, session)) {
        return refused;
    }
    // Both the flag and the record are reset, so a later beginQuery starts from an empty
    // OpenQuery.
    session->queryOpen = false;
    session->query = OpenQuery{};
    return rc::kOk;
}

}  // namespace hvnsim
