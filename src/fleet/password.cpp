#include "fleet/password.h"

#include <cstdlib>
#include <string_view>

#include "fleet/fleet_messages.h"
#include "survey/interruption.h"
#include "survey/run_settings.h"
#include "system/environment.h"
#include "system/terminal.h"

namespace nimbrel {

namespace {

// Gone from the environment of the fleet and of every node process copied
// from it, bytes and all, as nimbrel overwrites its password argument.
void hideFromEnvironment() {
    eraseEnvironmentVariable(kPasswordVariable);
}

}  // namespace

bool obtainPassword(const std::string& adminid, bool mayPrompt, std::string& password,
                    std::string& complaint) {
    const char* fromEnvironment = std::getenv(kPasswordVariable);
    // The refusal of an empty password says where it came from.
    const bool typed = fromEnvironment == nullptr;
    if (!typed) {
        password = fromEnvironment;
        hideFromEnvironment();
    } else {
        const int tty = mayPrompt ? openTerminal() : -1;
        if (tty < 0) {
            complaint = noPasswordMessage(kPasswordVariable, mayPrompt);
            return false;
        }
        const PromptEnd end = promptWithoutEcho(tty, passwordPrompt(adminid), password);
        closeTerminal(tty);
        if (end.endingSignal != 0) {
            // The terminal is as it was: the signal ends the process as it
            // would have without the prompt.
            endBySignal(end.endingSignal);
        }
        if (!end.answered) {
            complaint = noPasswordFromTerminalMessage();
            return false;
        }
    }
    // Refused before any sign-on: a server takes an empty password for a
    // wrong one, and each refusal counts against the administrator's ID.
    if (password.empty()) {
        complaint = emptyPasswordMessage(kPasswordVariable, typed);
        return false;
    }
    if (password.size() > kMaxNameBytes) {
        complaint = passwordTooLongMessage();
        return false;
    }
    return true;
}

}  // namespace nimbrel
