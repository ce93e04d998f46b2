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

/// Takes the password from the first line of `passwordFile` when it is not
/// empty, else from NIMBREL_PASSWORD or, when `mayPrompt` (standard input
/// is not the node list) and the process has a terminal, asks for it there
/// without echo; NIMBREL_PASSWORD is removed in any case, so that nothing
/// started later inherits it. Not obtained, with the complaint, when there
/// is none, it is empty, or it is longer than the program accepts, and
/// when the file is not a regular file or group or others may read or
/// write it.
PasswordAnswer obtainPassword(const std::string& adminid, bool mayPrompt,
                              const std::string& passwordFile, std::string& password);

}  // namespace nimbrel
