// One run of the program, from the argument tests to the tear-down.
#pragma once

#include "text/output.h"

namespace nimbrel {

/// Runs the program on its arguments, printing to `console`; returns the exit status.
int runProgram(int argc, char** argv, Output& console);

/// Writes out the console and returns the status to exit with: a console that
/// could not be written is reported on standard error and turns success into failure.
int finishRun(Output& console, int status);

}  // namespace nimbrel
