// The work of each call of the interface, on a server the caller has locked
// and loaded. Fault injection and tracing happen around these, in api.cc.
#pragma once

#include <cstdint>

#include "hvnapi.h"
#include "server.h"

namespace hvnsim {

/// Refuses session calls before set-up (9002) or after tear-down (9004); 0 lets them through.
std::int16_t phaseGate(const Server& server);

/// The session of a handle, or null.
Session* findSession(Server& server, hvnHandle handle);

/// The session of a handle whose query is open, into `session`; otherwise the
/// code that refuses the call (phase, unknown handle, no open query).
std::int16_t sessionWithOpenQuery(Server& server, hvnHandle handle, Session*& session);

/// Fills the version record from the inventory, or leaves it alone for `version=none`.
std::int16_t getLibraryVersion(Server& server, hvnVersionRecord* version);

/// Sets the library up once, refusing a bad inventory, trace file, flag or record.
std::int16_t setUp(Server& server, std::int32_t mtFlag, const hvnSetUpRecord* record);

/// Remembers the password of a sign-on record, if it has one, so that no trace line shows it.
void noteSignOnPassword(Server& server, const hvnSignOnRecord* signOn);

/// Signs on; `issued` gets the new handle, and `*handle` is left 0 on a refusal.
std::int16_t initEx(Server& server, hvnHandle* handle, const hvnSignOnRecord* signOn,
                    const hvnSignOnResult* result, hvnHandle& issued);

/// Opens a file space (3), backup (1) or archive (0) query after checking its record.
std::int16_t beginQuery(Server& server, hvnHandle handle, std::int32_t type, const void* query);

/// Writes the next reply of the open query, or answers its end code.
std::int16_t getNextQObj(Server& server, hvnHandle handle, const hvnReplyBlock* reply);

/// Closes the open query of a session.
std::int16_t endQuery(Server& server, hvnHandle handle);

/// Ends a session, open query or not.
std::int16_t terminate(Server& server, hvnHandle handle);

/// Writes the text of a code, at most 1,023 characters and a NUL.
std::int16_t returnCodeText(Server& server, std::int16_t code, hvnChar* text);

/// Tears the library down, dropping every session.
std::int16_t tearDown(Server& server, std::int32_t mtFlag);

}  // namespace hvnsim
