#include "fleet/password.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "fleet/fleet_messages.h"
#include "survey/interruption.h"
#include "survey/run_settings.h"
#include "system/terminal.h"

namespace nimbrel {

namespace {

// Removing the variable takes it out of what a program started later
// inherits, but its bytes stay where /proc/PID/environ shows them, in the
// fleet and in every node process copied from it. So each value is
// overwritten in place first (every entry: the variable may be set twice),
// with as many 'x' as it had, as nimbrel overwrites its password argument.
void hideFromEnvironment() {
    const std::string prefix = std::string(kPasswordVariable) + "=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string_view(*entry).starts_with(prefix)) {
            for (char* at = *entry + prefix.size(); *at != '\0'; ++at) {
                *at = 'x';
            }
        }
    }
    ::unsetenv(kPasswordVariable);
}

}  // namespace

bool obtainPassword(const std::string& adminid, bool mayPrompt, std::string& password,
                    std::string& complaint) {
    if (const char* fromEnvironment = std::getenv(kPasswordVariable); fromEnvironment != nullptr) {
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
    if (password.size() > kMaxNameBytes) {
        complaint = passwordTooLongMessage();
        return false;
    }
    return true;
}

}  // namespace nimbrel
