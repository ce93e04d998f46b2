// The hooks on Windows: the command line and the environment as other
// processes read them; no signals, FIFOs or signal masks (the inventory
// parser refuses the directives that would need them).
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "process_hooks.h"

namespace hvnsim {

const bool kSignalHooks = false;

std::optional<int> signalFromName(std::u16string_view /*name*/) {
    return std::nullopt;
}

std::string_view signalName(int /*signal*/) {
    return "SIG?";
}

std::string signalNames() {
    return {};
}

void raiseSignal(int /*signal*/, std::uint32_t /*count*/, std::uint32_t /*afterMs*/) {}

// Nothing cuts a Sleep short on Windows: the whole delay is waited out.
void sleepThrough(std::uint32_t ms) {
    ::Sleep(ms);
}

// Sleep counts in milliseconds: a latency is rounded up to whole ones.
void sleepMicroseconds(std::uint32_t us) {
    ::Sleep((us + 999) / 1000);
}

FifoWait waitOnFifo(const std::string& /*path*/, const std::function<void()>& /*signalled*/) {
    return FifoWait::kUnusable;
}

void blockSignal(int /*signal*/) {}

namespace {

std::string utf8FromWide(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back();  // the NUL
    return bytes;
}

}  // namespace

std::string processDumpable() {
    return "unknown";  // Windows has no such attribute of a process
}

std::vector<std::string> readCommandLine() {
    std::vector<std::string> arguments;
    // GetCommandLineW points into the process's parameter block, which is
    // what another process reads of it.
    int count = 0;
    wchar_t** split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (split == nullptr) {
        return arguments;
    }
    for (int i = 0; i < count; ++i) {
        arguments.push_back(utf8FromWide(split[i]));
    }
    ::LocalFree(split);
    return arguments;
}

std::optional<std::string> listedEnvironmentValue(std::string_view name) {
    const std::string wanted(name);
    const DWORD size = ::GetEnvironmentVariableA(wanted.c_str(), nullptr, 0);
    if (size == 0) {
        return std::nullopt;
    }
    std::string value(size, '\0');
    const DWORD length = ::GetEnvironmentVariableA(wanted.c_str(), value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

}  // namespace hvnsim
