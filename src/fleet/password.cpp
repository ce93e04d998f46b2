#include "fleet/password.h"

#include <cstdlib>
#include <string_view>

#include "fleet/fleet_messages.h"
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

PasswordAnswer obtainPassword(const std::string& adminid, bool mayPrompt, std::string& password) {
    PasswordAnswer answer;
    const char* fromEnvironment = std::getenv(kPasswordVariable);
    // The refusal of an empty password says where it came from.
    const bool typed = fromEnvironment == nullptr;
    if (!typed) {
        password = fromEnvironment;
        hideFromEnvironment();
    } else {
        const int tty = mayPrompt ? openTerminal() : -1;
        if (tty < 0) {
            answer.complaint = noPasswordMessage(kPasswordVariable, mayPrompt);
            return answer;
        }
        const PromptEnd end = promptWithoutEcho(tty, passwordPrompt(adminid), password);
        closeTerminal(tty);
        answer.endingSignal = end.endingSignal;
        if (!end.answered) {
            answer.complaint = noPasswordFromTerminalMessage();
            return answer;
        }
    }
    // Refused before any sign-on: a server takes an empty password for a
    // wrong one, and each refusal counts against the administrator's ID.
    if (password.empty()) {
        answer.complaint = emptyPasswordMessage(kPasswordVariable, typed);
        return answer;
    }
    if (password.size() > kMaxNameBytes) {
        answer.complaint = passwordTooLongMessage();
        return answer;
    }
    answer.obtained = true;
    return answer;
}

}  // namespace nimbrel
