/*
 * Builds what running the Windows program under Wine needs: the Wine command line, its environment
 * settings, and the Z: drive name of a Linux path. Without a configured Windows program, empty
 * macros stand in and windowsProgramBuilt is false, so no case reaches them.
 */
#include "support/wine_launch.h"

namespace nimbrel::testing {

namespace fs = std::filesystem;

#ifdef NIMBREL_WINDOWS_PROGRAM
bool windowsProgramBuilt() {
    std::error_code ignored;
    // Both the program and Wine itself must be on disk.
    return fs::exists(NIMBREL_WINDOWS_PROGRAM, ignored) && fs::exists(NIMBREL_WINE, ignored);
}
#else
// A build without the Windows side configured (the sanitized one: its
// programs are the Linux ones) runs no Windows cases.
bool windowsProgramBuilt() {
    return false;
}
#define NIMBREL_WINDOWS_PROGRAM ""
#define NIMBREL_WINDOWS_LIBRARY_DIR ""
#define NIMBREL_WINE ""
#define NIMBREL_WINE_PREFIX ""
#endif

std::string windowsPath(const fs::path& path) {
    // A relative path is made absolute against the current folder first; "/tmp/a/../b" becomes
    // "Z:\tmp\b".
    std::string name = "Z:" + fs::absolute(path).lexically_normal().string();
    for (char& ch : name) {
        if (ch == '/') {
            ch = '\\';
        }
    }
    return name;
}

std::vector<std::string> wineCommand(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {NIMBREL_WINE, NIMBREL_WINDOWS_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::vector<std::string> wineSettings() {
    return {std::string("WINEPREFIX=") + NIMBREL_WINE_PREFIX, "WINEDEBUG=-all",
            "WINEPATH=" + windowsPath(NIMBREL_WINDOWS_LIBRARY_DIR)};
}

}  // namespace nimbrel::testing
