#include <windows.h>

#include <csignal>

#include "system/signals.h"

namespace nimbrel {

// Windows has no signals for these; its console control events are
// recorded under the numbers a POSIX system gives them: Ctrl-C as SIGINT,
// Ctrl-Break as SIGTERM, the console closed (or the user logging off, the
// system shutting down) as SIGHUP.
const int kInterruptSignal = SIGINT;
const int kTerminateSignal = SIGTERM;
const int kHangUpSignal = 1;

namespace {

// The status a Windows shell expects of a program that Ctrl-C ended.
constexpr UINT kControlCExit = 0xC000013AU;

// The handler of each event, null for the default action (the process
// ends); written before the control handler is installed or by the
// handler itself, read by it.
SignalHandler volatile gHandlers[3] = {};

// Events come on a thread of their own each; one at a time runs a handler,
// as a POSIX handler runs with the other signals blocked.
CRITICAL_SECTION gOneAtATime;
bool gInstalled = false;

int slotOf(int signal) {
    if (signal == kInterruptSignal) {
        return 0;
    }
    if (signal == kTerminateSignal) {
        return 1;
    }
    return signal == kHangUpSignal ? 2 : -1;
}

int signalOfEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            return kInterruptSignal;
        case CTRL_BREAK_EVENT:
            return kTerminateSignal;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            return kHangUpSignal;
        default:
            return 0;
    }
}

BOOL WINAPI onControlEvent(DWORD event) {
    const int signal = signalOfEvent(event);
    const int slot = slotOf(signal);
    if (slot < 0) {
        return FALSE;
    }
    ::EnterCriticalSection(&gOneAtATime);
    const SignalHandler handler = gHandlers[slot];
    if (handler != nullptr) {
        handler(signal);
    }
    ::LeaveCriticalSection(&gOneAtATime);
    if (handler == nullptr) {
        return FALSE;  // the default action: the process ends
    }
    if (signal == kHangUpSignal) {
        // Windows ends the process as soon as this returns: it waits here
        // while the run signs off and ends the process itself, or until the
        // system's grace period is over.
        ::Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

// Windows does not say whether a caller asked for Ctrl-C to be ignored in
// a way a program can read; a process started so never sees the event.
bool signalIgnored(int /*signal*/) {
    return false;
}

void catchSignal(int signal, SignalHandler handler, const int* /*blocked*/, int /*blockedCount*/) {
    const int slot = slotOf(signal);
    if (slot < 0) {
        return;
    }
    if (!gInstalled) {
        ::InitializeCriticalSection(&gOneAtATime);
        gInstalled = true;
        gHandlers[slot] = handler;
        (void)::SetConsoleCtrlHandler(onControlEvent, TRUE);
        return;
    }
    gHandlers[slot] = handler;
}

void restoreDefaultAction(int signal) {
    const int slot = slotOf(signal);
    if (slot >= 0) {
        gHandlers[slot] = nullptr;
    }
}

void raiseSignal(int /*signal*/) {
    // As the default action of the event: at once, with the status of
    // Ctrl-C, and none of the process's exit handlers, which may wait on
    // what the interrupted thread holds.
    ::TerminateProcess(::GetCurrentProcess(), kControlCExit);
}

void endBySignal(int /*signal*/) {
    // The run is over and its outputs are closed: the exit handlers may run.
    ::ExitProcess(kControlCExit);
}

std::int64_t monotonicNanoseconds() {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER now{};
    if (::QueryPerformanceFrequency(&frequency) == 0 || ::QueryPerformanceCounter(&now) == 0 ||
        frequency.QuadPart == 0) {
        return 0;
    }
    const std::int64_t seconds = now.QuadPart / frequency.QuadPart;
    const std::int64_t rest = now.QuadPart % frequency.QuadPart;
    return seconds * 1000000000 + rest * 1000000000 / frequency.QuadPart;
}

void rememberParent(int) {}

bool parentGone() {
    return false;
}

void endWithin(unsigned) {}

const char* signalAbbreviation(int signal) {
    switch (slotOf(signal)) {
        case 0:
            return "INT";
        case 1:
            return "TERM";
        case 2:
            return "HUP";
        default:
            return nullptr;
    }
}

}  // namespace nimbrel
