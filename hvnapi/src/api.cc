// The nine exported functions. Each takes the server lock, loads the server
// on the first call of the process, gives fault injection its turn, does the
// work and writes its trace line. Nothing may escape as an exception: every
// entry catches all and answers 9026.

#include <mutex>

#pragma GCC visibility push(default)
#include "hvnapi.h"
#pragma GCC visibility pop

#include "fault_plan.h"
#include "ops.h"
#include "return_codes.h"
#include "server.h"
#include "trace_lines.h"

namespace {

using hvnsim::Op;
using hvnsim::Server;

// `work` runs unless this call is to be failed on purpose; `trace` only
// runs when a trace file is open, so the hot path builds no strings.
template <class Work, class Trace>
std::int16_t serve(Op op, Work&& work, Trace&& trace) noexcept {
    try {
        const std::lock_guard lock(hvnsim::serverMutex());
        Server& server = hvnsim::theServer();
        hvnsim::ensureLoaded(server);
        const std::optional<std::int16_t> injected = hvnsim::countCall(server.faults, op);
        const std::int16_t rc = injected ? *injected : work(server);
        if (server.trace.fd >= 0) {
            hvnsim::writeTraceLine(server.trace, trace(rc));
        }
        return rc;
    } catch (...) {
        return hvnsim::rc::kInternal;
    }
}

}  // namespace

extern "C" {

int16_t hvnGetLibraryVersion(hvnVersionRecord* version) {
    return serve(
        Op::kGetLibraryVersion, [&](Server& s) { return hvnsim::getLibraryVersion(s, version); },
        [&](std::int16_t rc) { return hvnsim::traceGetLibraryVersion(rc); });
}

int16_t hvnSetUp(int32_t mtFlag, hvnSetUpRecord* setUp) {
    return serve(
        Op::kSetUp, [&](Server& s) { return hvnsim::setUp(s, mtFlag, setUp); },
        [&](std::int16_t rc) { return hvnsim::traceSetUp(mtFlag, rc); });
}

int16_t hvnInitEx(hvnHandle* handle, hvnSignOnRecord* signOn, hvnSignOnResult* result) {
    hvnHandle issued = 0;
    return serve(
        Op::kInitEx, [&](Server& s) { return hvnsim::initEx(s, handle, signOn, result, issued); },
        [&](std::int16_t rc) { return hvnsim::traceInitEx(signOn, issued, rc); });
}

int16_t hvnBeginQuery(hvnHandle handle, int32_t queryType, void* query) {
    return serve(
        Op::kBeginQuery, [&](Server& s) { return hvnsim::beginQuery(s, handle, queryType, query); },
        [&](std::int16_t rc) { return hvnsim::traceBeginQuery(handle, queryType, query, rc); });
}

int16_t hvnGetNextQObj(hvnHandle handle, hvnReplyBlock* reply) {
    return serve(
        Op::kGetNextQObj, [&](Server& s) { return hvnsim::getNextQObj(s, handle, reply); },
        [&](std::int16_t rc) { return hvnsim::traceHandleCall("hvnGetNextQObj", handle, rc); });
}

int16_t hvnEndQuery(hvnHandle handle) {
    return serve(
        Op::kEndQuery, [&](Server& s) { return hvnsim::endQuery(s, handle); },
        [&](std::int16_t rc) { return hvnsim::traceHandleCall("hvnEndQuery", handle, rc); });
}

int16_t hvnTerminate(hvnHandle handle) {
    return serve(
        Op::kTerminate, [&](Server& s) { return hvnsim::terminate(s, handle); },
        [&](std::int16_t rc) { return hvnsim::traceHandleCall("hvnTerminate", handle, rc); });
}

int16_t hvnReturnCodeText(hvnHandle handle, int16_t rc, hvnChar* text) {
    return serve(
        Op::kReturnCodeText, [&](Server& s) { return hvnsim::returnCodeText(s, rc, text); },
        [&](std::int16_t result) { return hvnsim::traceReturnCodeText(handle, rc, result); });
}

int16_t hvnTearDown(int32_t mtFlag) {
    return serve(
        Op::kTearDown, [&](Server& s) { return hvnsim::tearDown(s, mtFlag); },
        [&](std::int16_t rc) { return hvnsim::traceTearDown(mtFlag, rc); });
}

}  // extern "C"
