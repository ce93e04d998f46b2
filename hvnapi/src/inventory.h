// What a simulated server holds, as read from an inventory.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "operation.h"

namespace hvnsim {

/// What hvnGetLibraryVersion reports; `reports` false leaves the caller's record untouched.
struct LibraryVersion {
    bool reports = true;
    std::uint16_t version = 8;
    std::uint16_t release = 1;
    std::uint16_t level = 11;
    std::uint16_t subLevel = 0;
    std::uint32_t unicode = 1;
};

/// An administrator allowed to sign on.
struct Administrator {
    std::u16string id;
    std::u16string password;
};

/// The numeric fields of a backup or archive object reply (state is unused for archives).
struct ObjectValues {
    std::uint32_t idHi = 0;
    std::uint32_t idLo = 0;
    std::uint8_t state = 1;
    std::uint32_t sizeHi = 0;
    std::uint32_t sizeLo = 0;
    std::uint8_t compression = 2;
    std::uint8_t encryption = 0;
};

/// One object written out in the inventory.
struct ListedObject {
    std::u16string hl = u"/dir";
    std::u16string ll = u"/file";
    ObjectValues values;
};

/// A run of generated objects: `count` of them, made on the fly from their index.
struct BulkRun {
    std::uint32_t count = 0;
    std::uint32_t desPart = 0;
    std::uint32_t desWhole = 1;
    std::uint32_t hlMin = 20;
    std::uint32_t hlMax = 60;
    std::uint32_t llMin = 10;
    std::uint32_t llMax = 40;
};

/// One step of a file space's object order: a listed object or a generated run.
struct ObjectRun {
    bool generated = false;
    ListedObject listed;
    BulkRun bulk;
};

/// A file space of a node with its backup and archive objects in inventory order.
struct FileSpace {
    std::u16string name;
    std::u16string type = u"API:SIM";
    std::uint32_t unicode = 1;
    std::int16_t backupEnd = 121;
    std::int16_t archiveEnd = 121;
    std::vector<ObjectRun> backups;
    std::vector<ObjectRun> archives;
};

/// A node and its file spaces in inventory order.
struct Node {
    std::u16string name;
    std::int16_t fileSpaceEnd = 121;
    /// What every sign-on to the node answers once the administrator is
    /// admitted, when it is not 0: a server that refuses this node.
    std::int16_t signOnRefusal = 0;
    std::vector<FileSpace> fileSpaces;
    /// Index into `fileSpaces` by name, so that a node with a hundred
    /// thousand file spaces is read and queried in linear time.
    std::unordered_map<std::u16string, std::size_t> fileSpaceIndex;
};

/// An injected answer: the `call`th call (from 1) of `op` returns `rc`.
struct FailRule {
    Op op = Op::kSetUp;
    std::uint32_t call = 1;
    std::int16_t rc = 0;
};

/// A signal raised in the calling process during the `call`th call (from 1) of `op`.
struct SignalRule {
    Op op = Op::kSetUp;
    std::uint32_t call = 1;
    int signal = 0;
    std::uint32_t count = 1;    ///< how many times the signal is raised in the call
    std::uint32_t afterMs = 0;  ///< the pause between two of them, in milliseconds
};

/// A wait in read(2) on the FIFO at `fifo` during the `call`th call of `op`.
struct BlockRule {
    Op op = Op::kSetUp;
    std::uint32_t call = 1;
    std::string fifo;          ///< the FIFO's path, UTF-8
    bool tellSignals = false;  ///< a trace line for each signal taken during the wait
};

/// A wait of `ms` milliseconds during the `call`th call of `op`, before its work.
struct DelayRule {
    Op op = Op::kSetUp;
    std::uint32_t call = 1;
    std::uint32_t ms = 0;
};

/// `signal` added to the calling thread's signal mask, and left there, during the `call`th
/// call of `op`.
struct MaskRule {
    Op op = Op::kSetUp;
    std::uint32_t call = 1;
    int signal = 0;
};

/// The calling process's command line written into the trace at the `call`th call of `op`.
struct CommandLineRule {
    Op op = Op::kSetUp;
    std::uint32_t call = 1;
};

/// One variable of the calling process's environment written into the trace
/// at the `call`th call of `op`.
struct EnvironmentRule {
    Op op = Op::kSetUp;
    std::uint32_t call = 1;
    std::u16string name;
};

/// Whether the calling process may be dumped (a core file, a debugger of
/// its user attaching) written into the trace at the `call`th call of `op`.
struct DumpableRule {
    Op op = Op::kSetUp;
    std::uint32_t call = 1;
};

/// A whole simulated server.
struct Inventory {
    LibraryVersion library;
    std::vector<Administrator> admins;
    std::vector<Node> nodes;
    std::vector<FailRule> failRules;
    std::vector<SignalRule> signalRules;
    std::vector<BlockRule> blockRules;
    std::vector<DelayRule> delayRules;
    std::vector<MaskRule> maskRules;
    std::vector<CommandLineRule> commandLineRules;
    std::vector<EnvironmentRule> environmentRules;
    std::vector<DumpableRule> dumpableRules;
    std::map<std::int16_t, std::u16string> texts;
    /// Codes of `texts` written whole with no NUL after them (`nul=no`).
    std::set<std::int16_t> textsWithoutNul;
    /// Microseconds every call waits before its work, as a server a
    /// network round trip away answers; 0 for none.
    std::uint32_t latencyUs = 0;
};

}  // namespace hvnsim
