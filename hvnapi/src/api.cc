// The nine exported functions. Each takes the server lock, loads the server
// on the first call of the process, gives fault injection its turn, does the
// work and writes its trace line. Nothing may escape as an exception: every
// entry catches all and answers 9026.

#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#pragma GCC visibility push(default)
#include "hvnapi.h"
#pragma GCC visibility pop

#include "fault_plan.h"
#include "ops.h"
#include "process_hooks.h"
#include "return_codes.h"
#include "server.h"
#include "trace_lines.h"

namespace {

using hvnsim::Op;
using hvnsim::Server;

void writeLine(Server& server, std::string line) {
    if (server.trace.fd >= 0) {
        hvnsim::writeTraceLine(server.trace, std::move(line));
    }
}

// The environ hook's line, in a function of its own as the other hooks.
void writeEnvironmentLine(Server& server, const std::string& name) {
    writeLine(server,
              hvnsim::traceEnvironment(name, hvnsim::environmentValue(name),
                                       hvnsim::listedEnvironmentValue(name), server.secrets));
}

// The wait, delay, signals, mask and command line of a planned call, kept out of
// serve so that the strings they build do not weigh on the frame of every
// call. Returns the answer that replaces the call's work, if any.
std::optional<std::int16_t> runHooks(Server& server, Op op, const hvnsim::CallPlan& plan) {
    std::optional<std::int16_t> answer;
    if (!plan.blockFifo.empty()) {
        // The trace line first, so that whoever signals the waiting caller
        // can tell that it waits.
        writeLine(server, hvnsim::traceBlock(hvnsim::opName(op), plan.call, plan.blockFifo));
        std::function<void()> signalled;
        if (plan.blockTellsSignals) {
            signalled = [&] {
                writeLine(server, "block op=" + std::string(hvnsim::opName(op)) +
                                      " call=" + std::to_string(plan.call) + " signal taken");
            };
        }
        switch (hvnsim::waitOnFifo(plan.blockFifo, signalled)) {
            case hvnsim::FifoWait::kDone:
                break;
            case hvnsim::FifoWait::kInterrupted:
                answer = hvnsim::rc::kWaitInterrupted;
                break;
            case hvnsim::FifoWait::kUnusable:
                answer = hvnsim::rc::kInternal;
                break;
        }
    }
    if (plan.delayMs != 0) {
        // The line first, so that a test can tell that the caller waits.
        writeLine(server, hvnsim::traceDelay(hvnsim::opName(op), plan.call, plan.delayMs));
        hvnsim::sleepThrough(plan.delayMs);
    }
    if (plan.signal != 0) {
        writeLine(server, hvnsim::traceSignal(hvnsim::opName(op), plan.call,
                                              hvnsim::signalName(plan.signal), plan.signalCount,
                                              plan.signalAfterMs));
        // Raised inside the call, lock held, as a signal that arrives while a
        // real library waits on its server; a handler must not call the
        // library.
        hvnsim::raiseSignal(plan.signal, plan.signalCount, plan.signalAfterMs);
    }
    if (plan.maskSignal != 0) {
        writeLine(server, hvnsim::traceMask(hvnsim::opName(op), plan.call,
                                            hvnsim::signalName(plan.maskSignal)));
        hvnsim::blockSignal(plan.maskSignal);
    }
    if (plan.commandLine && server.trace.fd >= 0) {
        writeLine(server, hvnsim::traceCommandLine(hvnsim::readCommandLine(), server.secrets));
    }
    if (!plan.environmentName.empty() && server.trace.fd >= 0) {
        writeEnvironmentLine(server, plan.environmentName);
    }
    if (plan.dumpable && server.trace.fd >= 0) {
        writeLine(server, "dumpable " + hvnsim::processDumpable());
    }
    return answer;
}

// `work` runs unless this call is to be failed on purpose; `trace` only runs
// when a trace file is open, so the hot path builds no strings. A sign-on
// record's password is learnt before anything else happens to the call.
template <class Work, class Trace>
std::int16_t serve(Op op, const hvnSignOnRecord* signOn, Work&& work, Trace&& trace) noexcept {
    try {
        const std::lock_guard lock(hvnsim::serverMutex());
        Server& server = hvnsim::theServer();
        hvnsim::ensureLoaded(server);
        if (signOn != nullptr) {
            hvnsim::noteSignOnPassword(server, signOn);
        }
        const hvnsim::CallPlan* plan = hvnsim::countCall(server.faults, op);
        if (server.inventory.latencyUs != 0) {
            hvnsim::sleepMicroseconds(server.inventory.latencyUs);
        }
        std::optional<std::int16_t> cutShort;
        if (plan != nullptr) {
            cutShort = runHooks(server, op, *plan);
        }
        const std::int16_t rc = cutShort                      ? *cutShort
                                : plan != nullptr && plan->rc ? *plan->rc
                                                              : work(server);
        if (server.trace.fd >= 0) {
            hvnsim::writeTraceLine(server.trace, trace(server, rc));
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
        Op::kGetLibraryVersion, nullptr,
        [&](Server& s) { return hvnsim::getLibraryVersion(s, version); },
        [&](const Server&, std::int16_t rc) { return hvnsim::traceGetLibraryVersion(rc); });
}

int16_t hvnSetUp(int32_t mtFlag, hvnSetUpRecord* setUp) {
    return serve(
        Op::kSetUp, nullptr, [&](Server& s) { return hvnsim::setUp(s, mtFlag, setUp); },
        [&](const Server&, std::int16_t rc) { return hvnsim::traceSetUp(mtFlag, rc); });
}

int16_t hvnInitEx(hvnHandle* handle, hvnSignOnRecord* signOn, hvnSignOnResult* result) {
    hvnHandle issued = 0;
    return serve(
        Op::kInitEx, signOn,
        [&](Server& s) { return hvnsim::initEx(s, handle, signOn, result, issued); },
        [&](const Server& s, std::int16_t rc) {
            return hvnsim::traceInitEx(signOn, issued, rc, s.secrets);
        });
}

int16_t hvnBeginQuery(hvnHandle handle, int32_t queryType, void* query) {
    return serve(
        Op::kBeginQuery, nullptr,
        [&](Server& s) { return hvnsim::beginQuery(s, handle, queryType, query); },
        [&](const Server& s, std::int16_t rc) {
            return hvnsim::traceBeginQuery(handle, queryType, query, rc, s.secrets);
        });
}

int16_t hvnGetNextQObj(hvnHandle handle, hvnReplyBlock* reply) {
    return serve(
        Op::kGetNextQObj, nullptr, [&](Server& s) { return hvnsim::getNextQObj(s, handle, reply); },
        [&](const Server&, std::int16_t rc) {
            return hvnsim::traceHandleCall("hvnGetNextQObj", handle, rc);
        });
}

int16_t hvnEndQuery(hvnHandle handle) {
    return serve(
        Op::kEndQuery, nullptr, [&](Server& s) { return hvnsim::endQuery(s, handle); },
        [&](const Server&, std::int16_t rc) {
            return hvnsim::traceHandleCall("hvnEndQuery", handle, rc);
        });
}

int16_t hvnTerminate(hvnHandle handle) {
    return serve(
        Op::kTerminate, nullptr, [&](Server& s) { return hvnsim::terminate(s, handle); },
        [&](const Server&, std::int16_t rc) {
            return hvnsim::traceHandleCall("hvnTerminate", handle, rc);
        });
}

int16_t hvnReturnCodeText(hvnHandle handle, int16_t rc, hvnChar* text) {
    return serve(
        Op::kReturnCodeText, nullptr,
        [&](Server& s) { return hvnsim::returnCodeText(s, rc, text); },
        [&](const Server&, std::int16_t result) {
            return hvnsim::traceReturnCodeText(handle, rc, result);
        });
}

int16_t hvnTearDown(int32_t mtFlag) {
    return serve(
        Op::kTearDown, nullptr, [&](Server& s) { return hvnsim::tearDown(s, mtFlag); },
        [&](const Server&, std::int16_t rc) { return hvnsim::traceTearDown(mtFlag, rc); });
}

}  // extern "C"
