#include "fleet/password.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fleet/fleet_messages.h"
#include "survey/run_settings.h"
#include "system/descriptor_io.h"
#include "system/environment.h"
#include "system/files.h"
#include "system/terminal.h"
#include "text/utf8_text.h"

namespace nimbrel {

namespace {

// Gone from the environment of the fleet and of every node process copied
// from it, bytes and all, as nimbrel overwrites its password argument.
void hideFromEnvironment() {
    eraseEnvironmentVariable(kPasswordVariable);
}

// The first line of a password file, a byte order mark before it and its
// line end and a carriage return before that dropped; no more of the file
// is read than a password that is one byte too long needs. Refused, with
// `complaint`, when the file is not a regular file or group or others may
// read or write it, as a password of the administrator's must be kept.
bool readPasswordFile(const std::string& path, std::string& password, std::string& complaint) {
    const SecretFile file = openSecretFile(path);
    if (file.error != 0) {
        complaint = passwordFileUnreadableMessage(path, file.error);
        return false;
    }
    if (!file.regular) {
        complaint = passwordFileNotRegularMessage(path);
        return false;
    }
    if (file.openToOthers) {
        closeDescriptor(file.fd);
        complaint = passwordFileOpenToOthersMessage(path, file.mode);
        return false;
    }
    // A byte order mark before the longest, and a CR LF after it.
    constexpr std::size_t kMost = kByteOrderMark.size() + kMaxNameBytes + 2;
    char buffer[kMost];
    std::size_t held = 0;
    while (held < kMost) {
        const ReadPiece piece = readSome(file.fd, std::data(buffer) + held, kMost - held);
        if (piece.error != 0) {
            closeDescriptor(file.fd);
            complaint = passwordFileUnreadableMessage(path, piece.error);
            return false;
        }
        if (piece.size == 0 || std::memchr(std::data(buffer) + held, '\n', piece.size) != nullptr) {
            held += piece.size;
            break;
        }
        held += piece.size;
    }
    closeDescriptor(file.fd);
    std::string_view start(std::data(buffer), held);
    // Some editors put a UTF-8 byte order mark at the start of a file: no
    // part of the password, as it is no part of a node list's first name.
    if (start.starts_with(kByteOrderMark)) {
        start.remove_prefix(kByteOrderMark.size());
    }
    std::string_view line = start.substr(0, start.find('\n'));
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    password.assign(line);
    return true;
}

}  // namespace

PasswordAnswer obtainPassword(const std::string& adminid, bool mayPrompt,
                              const std::string& passwordFile, std::string& password) {
    PasswordAnswer answer;
    const char* fromEnvironment = std::getenv(kPasswordVariable);
    // The refusal of an empty password says where it came from.
    const bool typed = fromEnvironment == nullptr && passwordFile.empty();
    if (!passwordFile.empty()) {
        if (fromEnvironment != nullptr) {
            hideFromEnvironment();
        }
        if (!readPasswordFile(passwordFile, password, answer.complaint)) {
            return answer;
        }
    } else if (!typed) {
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
        answer.complaint = passwordFile.empty() ? emptyPasswordMessage(kPasswordVariable, typed)
                                                : emptyPasswordFileMessage(passwordFile);
        return answer;
    }
    // The library takes the password as text that a NUL ends: the bytes
    // after one would be dropped unseen, and the sign-on made with less
    // than was given.
    if (password.find('\0') != std::string::npos) {
        answer.complaint = passwordFile.empty() ? passwordWithNulMessage()
                                                : passwordFileWithNulMessage(passwordFile);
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
