/*
 * Hands the caller the next reply of a session's open query, one record per call. getNextQObj
 * first checks the session, the reply block's version, buffer pointer and length, and the version
 * the caller placed in the buffer's first two bytes. It then steps a cursor, matching file spaces
 * against the query pattern or walking backup or archive runs. The cursor lives in the session's
 * OpenQuery (position, within, ended), so each call resumes where the last stopped. Once the query
 * has ended, every later call returns its end code.
 */
#include "bulk_objects.h"
#include "ops.h"
#include "record_io.h"
#include "reply_writer.h"
#include "return_codes.h"
#include "wildcard.h"

namespace hvnsim {

namespace {

constexpr std::uint16_t kReplyBlockVersion = 2;

std::int16_t nextFileSpace(const Session& session, OpenQuery& query, void* buffer) {
    const std::vector<FileSpace>& all = session.node->fileSpaces;
    // position moves past non-matching spaces too, so the call after a match carries on with the
    // next entry.
    while (query.position < all.size()) {
        const FileSpace& fs = all[query.position++];
        if (wildcardMatch(query.pattern, fs.name)) {
            writeFileSpaceReply(buffer, fs);
            return rc::kMoreData;
        }
    }
    // Marking the query ended lets later calls return endCode without scanning again.
    query.ended = true;
    return query.endCode;
}

std::int16_t nextObject(OpenQuery& query, void* buffer) {
    const QueryKind kind = query.kind;
    const std::vector<ObjectRun>& runs =
        kind == QueryKind::kBackup ? query.fileSpace->backups : query.fileSpace->archives;
    // A run is either one listed object or a generated bulk of count objects indexed by within, so
    // runs [listed, bulk of 2] yield the listed object, bulk 0, bulk 1, then the end code.
    while (query.position < runs.size()) {
        const ObjectRun& run = runs[query.position];
        if (!run.generated) {
            writeListedObject(buffer, kind, run.listed);
            ++query.position;
            return rc::kMoreData;
        }
        if (query.within < run.bulk.count) {
            writeGeneratedObject(buffer, kind, run.bulk, query.within++);
            return rc::kMoreData;
        }
        // The bulk is used up, or has a count of 0, so the next run starts from its first object.
        ++query.position;
        query.within = 0;
    }
    query.ended = true;
    return query.endCode;
}

}  // namespace

std::int16_t getNextQObj(Server& server, hvnHandle handle, const hvnReplyBlock* reply) {
    Session* session = nullptr;
    if (const std::int16_t refused = sessionWithOpenQuery(server, handle, session)) {
        return refused;
    }
    if (reply == nullptr) {
        return rc::kNullPointer;
    }
    if (loadAt<std::uint16_t>(reply, offsetof(hvnReplyBlock, stVersion)) != kReplyBlockVersion) {
        return rc::kReplyBlockVersion;
    }
    void* buffer = loadAt<void*>(reply, offsetof(hvnReplyBlock, buffer));
    if (buffer == nullptr) {
        return rc::kNullPointer;
    }
    OpenQuery& query = session->query;
    const KindFacts& facts = factsOf(query.kind);
    if (loadAt<std::uint32_t>(reply, offsetof(hvnReplyBlock, bufferLen)) < facts.replySize) {
        return rc::kBufferShort;
    }
    if (loadAt<std::uint16_t>(buffer, 0) != facts.replyVersion) {
        return rc::kReplyVersion;
    }
    // This check comes after the block checks, so a malformed block is refused even after the
    // query has ended.
    if (query.ended) {
        return query.endCode;
    }
    if (query.kind == QueryKind::kFileSpace) {
        return nextFileSpace(*session, query, buffer);
    }
    return nextObject(query, buffer);
}

}  // namespace hvnsim
