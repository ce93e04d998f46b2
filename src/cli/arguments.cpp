#include "cli/arguments.h"

namespace nimbrel {

namespace {

// Only the letters A to Z fold: no locale takes part.
bool equalsIgnoringCase(std::string_view text, char lower) {
    return text.size() == 1 && (text[0] == lower || text[0] == lower - 'a' + 'A');
}

// A flag passes as exactly one of "y", "Y", "n", "N".
bool isFlag(std::string_view text) {
    return equalsIgnoringCase(text, 'y') || equalsIgnoringCase(text, 'n');
}

struct LengthTest {
    std::size_t limit;
    const char* complaint;
};

}  // namespace

void printUsage(Output& console) {
    putNarrow(console,
              "\n"
              "Usage: nimbrel nodename adminid adminpw verboseflag fsname\n"
              "\n"
              "   nodename    = The name of the node you want to query\n"
              "   adminid     = Your HVN administrator ID\n"
              "   adminpw     = Your HVN administrator password\n"
              "   verboseflag = Y for verbose output or N for brief output\n"
              "   fsname      = the file space you want to query (* = all file spaces)\n"
              "\n"
              "   Examples: nimbrel quillmere admin xxxxxx n *\n"
              "             nimbrel quillmere admin xxxxxx y /HVN4SRB\n"
              "\n");
}

bool checkArguments(int argc, const char* const* argv, Output& console, RunSettings& settings) {
    int count = argc > 0 ? argc - 1 : 0;
    if (count == 0) {
        printUsage(console);
        return false;
    }
    if (count < 5) {
        putNarrow(console, "*** There are too few arguments.\n\n");
        printUsage(console);
        return false;
    }

    bool refused = false;
    if (count > 5) {
        putNarrow(console, "*** There are too many arguments.\n\n");
        refused = true;
    }
    std::string_view args[5];
    for (int i = 0; i < 5; ++i) {
        args[i] = argv[i + 1] != nullptr ? std::string_view(argv[i + 1]) : std::string_view();
    }

    static constexpr LengthTest kNameTests[3] = {
        {kMaxNameBytes, "*** The node name cannot exceed 64 characters.\n"},
        {kMaxNameBytes, "*** The admin ID cannot exceed 64 characters.\n"},
        {kMaxNameBytes, "*** The admin password cannot exceed 64 characters.\n"},
    };
    for (int i = 0; i < 3; ++i) {
        if (args[i].size() > kNameTests[i].limit) {
            putNarrow(console, kNameTests[i].complaint);
            refused = true;
        }
    }
    if (!isFlag(args[3])) {
        putNarrow(console, "*** The verbose flag must be Y or N.\n");
        refused = true;
    }
    if (args[4].size() > kMaxFileSpaceBytes) {
        putNarrow(console, "*** The file space name cannot exceed 1024 characters.\n");
        refused = true;
    }
    if (refused) {
        printUsage(console);
        return false;
    }

    widenBytes(args[0], std::data(settings.nodename), kMaxNameBytes);
    widenBytes(args[1], std::data(settings.adminid), kMaxNameBytes);
    widenBytes(args[2], std::data(settings.adminpw), kMaxNameBytes);
    settings.verbose = equalsIgnoringCase(args[3], 'y');
    widenBytes(args[4], std::data(settings.fsname), kMaxFileSpaceBytes);
    return true;
}

}  // namespace nimbrel
