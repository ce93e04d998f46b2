// The trace line of each call. A line is itself a line of inventory syntax:
// the function name, then key=value fields with text bare or quoted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hvnapi.h"

namespace hvnsim {

/// The passwords the library knows, which no trace line may show.
class Secrets {
  public:
    /// Adds a password to hide (once).
    void add(std::u16string_view password);

    /// Whether a text is one of the passwords.
    [[nodiscard]] bool hides(std::u16string_view text) const;

  private:
    std::vector<std::u16string> passwords_;
};

/// What a trace line shows in place of a password.
inline constexpr std::string_view kHiddenPassword = "<password>";

/// Appends text as a trace value: bare when it is safe to, else quoted with the inventory's
/// escapes; `(null)` when there is no text at all.
void appendTraceValue(std::string& out, const std::u16string* text);

/// hvnGetLibraryVersion rc=N
std::string traceGetLibraryVersion(std::int16_t rc);

/// hvnSetUp mtFlag=N rc=N
std::string traceSetUp(std::int32_t mtFlag, std::int16_t rc);

/// hvnInitEx node=T admin=T handle=N rc=N (never the password field; a text equal to a
/// password is shown as <password>)
std::string traceInitEx(const hvnSignOnRecord* signOn, hvnHandle issued, std::int16_t rc,
                        const Secrets& secrets);

/// hvnBeginQuery handle=N type=N [pattern=T | fs=T] rc=N (a password shown as <password>)
std::string traceBeginQuery(hvnHandle handle, std::int32_t type, const void* query, std::int16_t rc,
                            const Secrets& secrets);

/// signal op=OP call=N sig=NAME [count=N] [after=MS], written before the call's own line when
/// the signal is raised; count and after only when they are not 1 and 0
std::string traceSignal(std::string_view op, std::uint64_t call, std::string_view signal,
                        std::uint32_t count, std::uint32_t afterMs);

/// block op=OP call=N fifo=T, written before the wait
std::string traceBlock(std::string_view op, std::uint64_t call, const std::string& fifo);

/// delay op=OP call=N ms=MS, written before the wait
std::string traceDelay(std::string_view op, std::uint64_t call, std::uint32_t ms);

/// mask op=OP call=N sig=NAME, written when the signal is blocked
std::string traceMask(std::string_view op, std::uint64_t call, std::string_view signal);

/// cmdline ARG ARG ..., each argument a trace value, a password as <password>
std::string traceCommandLine(const std::vector<std::string>& arguments, const Secrets& secrets);

/// environ name=NAME env=T proc=T: the variable's value in the process's
/// environment and in /proc/self/environ, each a trace value, (null) when
/// unset, <password> when it is a password
std::string traceEnvironment(std::string_view name, const std::optional<std::string>& env,
                             const std::optional<std::string>& proc, const Secrets& secrets);

/// NAME handle=N rc=N, for hvnGetNextQObj, hvnEndQuery and hvnTerminate
std::string traceHandleCall(std::string_view name, hvnHandle handle, std::int16_t rc);

/// hvnReturnCodeText handle=N code=N rc=N
std::string traceReturnCodeText(hvnHandle handle, std::int16_t code, std::int16_t rc);

/// hvnTearDown mtFlag=N rc=N
std::string traceTearDown(std::int32_t mtFlag, std::int16_t rc);

}  // namespace hvnsim
