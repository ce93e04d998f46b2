// The administrator password of a fleet run, which never comes from the
// command line.
#pragma once

#include <string>

namespace nimbrel {

/// The environment variable that may hold the password.
inline constexpr const char* kPasswordVariable = "NIMBREL_PASSWORD";

/// Takes the password from NIMBREL_PASSWORD (and removes the variable, so
/// that nothing started later inherits it) or, when `mayPrompt` (standard
/// input is not the node list) and the process has a terminal, asks for it
/// there without echo. False with `complaint` when there is none, it is
/// empty, or it is longer than the program accepts.
bool obtainPassword(const std::string& adminid, bool mayPrompt, std::string& password,
                    std::string& complaint);

}  // namespace nimbrel
