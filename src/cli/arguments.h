// The five command-line arguments: their tests, the complaints and the usage text.
#pragma once

#include "survey/run_settings.h"
#include "text/output.h"

namespace nimbrel {

/// Tests the arguments (argv[0] is the program's own name and is not looked
/// at). When all is well it fills `settings` and returns true; otherwise it
/// prints the complaints and the usage text and returns false.
bool checkArguments(int argc, const char* const* argv, Output& console, RunSettings& settings);

/// Overwrites the password argument (argv[3] of an accepted command line)
/// with as many 'x' characters, so that the process list no longer shows it.
void hidePassword(char** argv);

}  // namespace nimbrel
