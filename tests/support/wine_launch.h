// The second program under test: nimbrel.exe, cross-built for Windows and
// run under Wine. Its launch is the Linux program's with the program, its
// file arguments and the stand-in's settings translated.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nimbrel::testing {

/// Whether nimbrel.exe and Wine are there to run: the Windows cases of a
/// table exist only then (`make windows` builds the program; `make test`
/// does so before it runs the tests).
bool windowsProgramBuilt();

/// The name Windows programs under Wine give a file of this system: drive
/// Z: is the root folder, with backslashes between the names.
std::string windowsPath(const std::filesystem::path& path);

/// The command that runs nimbrel.exe with `args` (after its own name).
std::vector<std::string> wineCommand(const std::vector<std::string>& args);

/// The settings a run under Wine needs: the build's Wine prefix, Wine's own
/// messages off, and the stand-in's folder on the Windows PATH, where the
/// program finds hvnapi.dll as it would a site's.
std::vector<std::string> wineSettings();

}  // namespace nimbrel::testing
