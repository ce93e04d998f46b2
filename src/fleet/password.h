// The administrator password of a fleet run, which never comes from the
// command line.
#pragma once

#include <string>

namespace nimbrel {

/// The environment variable that may hold the password.
inline constexpr const char* kPasswordVariable = "NIMBREL_PASSWORD";

/// How asking for the password ended.
struct PasswordAnswer {
    bool obtained = false;
    std::string complaint;  ///< why there is none, for a person
    /// A signal that came while the terminal was asked, with the terminal
    /// given back: the caller ends the process by it, as it would have
    /// ended without the prompt. 0 when none came.
    int endingSignal = 0;
};

/// Takes the password from NIMBREL_PASSWORD (and removes the variable, so
/// that nothing started later inherits it) or, when `mayPrompt` (standard
/// input is not the node list) and the process has a terminal, asks for it
/// there without echo. Not obtained, with the complaint, when there is
/// none, it is empty, or it is longer than the program accepts.
PasswordAnswer obtainPassword(const std::string& adminid, bool mayPrompt, std::string& password);

}  // namespace nimbrel
