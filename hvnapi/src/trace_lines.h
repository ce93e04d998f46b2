// The trace line of each call. A line is itself a line of inventory syntax:
// the function name, then key=value fields with text bare or quoted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hvnapi.h"

namespace hvnsim {

/// Appends text as a trace value: bare when it is safe to, else quoted with the inventory's
/// escapes; `(null)` when there is no text at all.
void appendTraceValue(std::string& out, const std::u16string* text);

/// hvnGetLibraryVersion rc=N
std::string traceGetLibraryVersion(std::int16_t rc);

/// hvnSetUp mtFlag=N rc=N
std::string traceSetUp(std::int32_t mtFlag, std::int16_t rc);

/// hvnInitEx node=T admin=T handle=N rc=N (never the password)
std::string traceInitEx(const hvnSignOnRecord* signOn, hvnHandle issued, std::int16_t rc);

/// hvnBeginQuery handle=N type=N [pattern=T | fs=T] rc=N
std::string traceBeginQuery(hvnHandle handle, std::int32_t type, const void* query,
                            std::int16_t rc);

/// NAME handle=N rc=N, for hvnGetNextQObj, hvnEndQuery and hvnTerminate
std::string traceHandleCall(std::string_view name, hvnHandle handle, std::int16_t rc);

/// hvnReturnCodeText handle=N code=N rc=N
std::string traceReturnCodeText(hvnHandle handle, std::int16_t code, std::int16_t rc);

/// hvnTearDown mtFlag=N rc=N
std::string traceTearDown(std::int32_t mtFlag, std::int16_t rc);

}  // namespace hvnsim
