/*
 * Checks the five command-line arguments and copies them into the run settings only when all of
 * them pass. No argument at all prints the usage text alone, and fewer than five print a complaint
 * and the usage with nothing else checked. More than five add a complaint, yet the first five are
 * still checked, so all their faults are reported before the usage text. Lengths count bytes, not
 * characters.
 */
#include "cli/arguments.h"

#include "report/start_texts.h"
#include "system/command_line.h"

namespace nimbrel {

namespace {

// Only the letters A to Z fold: no locale takes part.
bool equalsIgnoringCase(std::string_view text, char lower) {
    // lower - 'a' + 'A' gives the capital, so 'y' also accepts 'Y'; text of any length other than
    // one byte fails.
    return text.size() == 1 && (text[0] == lower || text[0] == lower - 'a' + 'A');
}

// A flag passes as exactly one of "y", "Y", "n", "N".
bool isFlag(std::string_view text) {
    return equalsIgnoringCase(text, 'y') || equalsIgnoringCase(text, 'n');
}

struct LengthTest {
    std::size_t limit;
    ArgumentComplaint complaint;
};

}  // namespace

bool checkArguments(int argc, const char* const* argv, Output& console, RunSettings& settings) {
    // An argc of 0 counts as no arguments rather than -1.
    int count = argc > 0 ? argc - 1 : 0;
    if (count == 0) {
        printUsage(console);
        return false;
    }
    if (count < 5) {
        printComplaint(console, ArgumentComplaint::TooFew);
        printUsage(console);
        return false;
    }

    bool refused = false;
    if (count > 5) {
        printComplaint(console, ArgumentComplaint::TooMany);
        refused = true;
    }
    std::string_view args[5];
    for (int i = 0; i < 5; ++i) {
        // A null entry reads as empty text.
        args[i] = argv[i + 1] != nullptr ? std::string_view(argv[i + 1]) : std::string_view();
    }

    // The rows follow the order of args[0] to args[2], so complaints print in argument order.
    static constexpr LengthTest kNameTests[3] = {
        {kMaxNameBytes, ArgumentComplaint::NodeNameTooLong},
        {kMaxNameBytes, ArgumentComplaint::AdminIdTooLong},
        {kMaxNameBytes, ArgumentComplaint::AdminPasswordTooLong},
    };
    for (int i = 0; i < 3; ++i) {
        if (args[i].size() > kNameTests[i].limit) {
            printComplaint(console, kNameTests[i].complaint);
            refused = true;
        }
    }
    if (!isFlag(args[3])) {
        printComplaint(console, ArgumentComplaint::VerboseFlag);
        refused = true;
    }
    if (args[4].size() > kMaxFileSpaceBytes) {
        printComplaint(console, ArgumentComplaint::FileSpaceNameTooLong);
        refused = true;
    }
    if (refused) {
        printUsage(console);
        return false;
    }

    // Reached only when every test passed, so the settings stay untouched on a refusal.
    widenBytes(args[0], std::data(settings.nodename), kMaxNameBytes);
    widenBytes(args[1], std::data(settings.adminid), kMaxNameBytes);
    widenBytes(args[2], std::data(settings.adminpw), kMaxNameBytes);
    settings.verbose = equalsIgnoringCase(args[3], 'y');
    widenBytes(args[4], std::data(settings.fsname), kMaxFileSpaceBytes);
    return true;
}

void hidePassword(char** argv) {
    hideArgument(argv, 3);
}

}  // namespace nimbrel
