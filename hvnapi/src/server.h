// The state of the process's one simulated server.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "fault_plan.h"
#include "hvnapi.h"
#include "inventory.h"
#include "record_kinds.h"
#include "trace_file.h"
#include "trace_lines.h"

namespace hvnsim {

/// Where the library stands between hvnSetUp and hvnTearDown.
enum class Phase { kFresh, kSetUp, kTornDown };

/// An open query and how far its replies have got.
struct OpenQuery {
    QueryKind kind = QueryKind::kFileSpace;
    std::u16string pattern;
    const FileSpace* fileSpace = nullptr;
    std::size_t position = 0;
    std::uint64_t within = 0;
    bool ended = false;
    std::int16_t endCode = 121;
    /// The caller's query record and its structure version: the caller keeps
    /// the record until the query ends or the session signs off.
    const void* record = nullptr;
    std::uint16_t recordVersion = 0;
};

/// A signed-on session.
struct Session {
    const Node* node = nullptr;
    bool queryOpen = false;
    OpenQuery query;
};

/// Everything the simulated server knows; sessions point into `inventory`.
struct Server {
    bool loaded = false;
    bool inventoryOk = false;
    Inventory inventory;
    std::u16string inventoryFault;
    std::u16string traceFault;
    TraceFile trace;
    Phase phase = Phase::kFresh;
    std::unordered_map<hvnHandle, Session> sessions;
    hvnHandle nextHandle = 1;
    FaultPlan faults;
    /// The inventory's passwords and every one a sign-on record has carried.
    Secrets secrets;
};

/// The largest inventory file the library reads; a larger one, or one that is
/// not a regular file, is refused as unreadable without being read.
inline constexpr std::size_t kLargestInventory = std::size_t{64} << 20;

/// The process's simulated server; hold serverMutex() while using it.
Server& theServer();

/// The lock every call of the library takes.
std::mutex& serverMutex();

/// Reads HVNSIM_SERVER and HVNSIM_TRACE and builds the server, the first time only.
void ensureLoaded(Server& server);

/// Rebuilds the server from inventory text named `source` in fault texts, tracing to
/// `tracePath` when it is not empty.
void loadServer(Server& server, std::string_view text, std::string_view source,
                const std::string& tracePath);

/// Forgets the server so that the next ensureLoaded reads the environment again.
void unloadServer(Server& server);

}  // namespace hvnsim
