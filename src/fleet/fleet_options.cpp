#include "fleet/fleet_options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>

#include "fleet/fleet_messages.h"
#include "survey/run_settings.h"

namespace nimbrel {

namespace {

enum LongOnly { kHelp = 256, kVersion, kTimeout, kCheck, kResume, kCompare };

bool parseJobs(const char* text, unsigned& jobs) {
    if (text[0] < '0' || text[0] > '9') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > kMaxJobs) {
        return false;
    }
    jobs = static_cast<unsigned>(value);
    return true;
}

}  // namespace

bool parseDuration(const char* text, std::uint64_t& seconds) {
    if (text[0] < '0' || text[0] > '9') {
        return false;  // strtoull would take a sign or blanks
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    std::uint64_t unit = 1;
    switch (*end) {
        case '\0':
        case 's':
            break;
        case 'm':
            unit = 60;
            break;
        case 'h':
            unit = 3600;
            break;
        default:
            return false;
    }
    if (errno != 0 || (*end != '\0' && end[1] != '\0') || value == 0 ||
        value > kMaxTimeoutSeconds / unit) {
        return false;
    }
    seconds = value * unit;
    return true;
}

FleetRequest parseFleetOptions(int argc, char** argv, FleetSettings& settings,
                               std::string& complaint) {
    static const option kOptions[] = {
        {"jobs", required_argument, nullptr, 'j'},
        {"output-dir", required_argument, nullptr, 'o'},
        {"verbose", no_argument, nullptr, 'v'},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {"timeout", required_argument, nullptr, kTimeout},
        {"check", no_argument, nullptr, kCheck},
        {"resume", no_argument, nullptr, kResume},
        {"compare", required_argument, nullptr, kCompare},
        {nullptr, 0, nullptr, 0},
    };
    // 0 starts the scan afresh, so that a second call reads a new command line.
    optind = 0;
    opterr = 0;
    int option = 0;
    while ((option = getopt_long(argc, argv, ":j:o:v", std::data(kOptions), nullptr)) != -1) {
        switch (option) {
            case 'j':
                if (!parseJobs(optarg, settings.jobs)) {
                    complaint = invalidJobsMessage(optarg, kMaxJobs);
                    return FleetRequest::Refused;
                }
                break;
            case 'o':
                settings.outputDir = optarg;
                if (settings.outputDir.empty()) {
                    complaint = emptyOutputFolderMessage();
                    return FleetRequest::Refused;
                }
                break;
            case 'v':
                settings.verbose = true;
                break;
            case kResume:
                settings.resume = true;
                break;
            case kCompare:
                settings.compareDir = optarg;
                if (settings.compareDir.empty()) {
                    complaint = emptyBaselineFolderMessage();
                    return FleetRequest::Refused;
                }
                break;
            case kHelp:
                return FleetRequest::Help;
            case kVersion:
                return FleetRequest::Version;
            case kTimeout:
                if (!parseDuration(optarg, settings.timeoutSeconds)) {
                    complaint = invalidTimeoutMessage(optarg);
                    return FleetRequest::Refused;
                }
                break;
            case kCheck:
                settings.check = true;
                break;
            case ':':
                complaint = missingOptionValueMessage(argv[optind - 1]);
                return FleetRequest::Refused;
            default:
                complaint = optopt != 0 && optopt < kHelp
                                ? invalidShortOptionMessage(static_cast<char>(optopt))
                                : unrecognizedOptionMessage(argv[optind - 1]);
                return FleetRequest::Refused;
        }
    }
    const int left = argc - optind;
    if (left < 2) {
        complaint = missingOperandMessage(left);
        return FleetRequest::Refused;
    }
    if (left > 3) {
        complaint = extraOperandMessage(argv[optind + 3]);
        return FleetRequest::Refused;
    }
    settings.adminid = argv[optind];
    settings.fsPattern = argv[optind + 1];
    settings.nodeFile = left == 3 ? argv[optind + 2] : "";
    if (settings.adminid.size() > kMaxNameBytes) {
        complaint = adminIdTooLongMessage();
        return FleetRequest::Refused;
    }
    if (settings.fsPattern.size() > kMaxFileSpaceBytes) {
        complaint = fileSpacePatternTooLongMessage();
        return FleetRequest::Refused;
    }
    return FleetRequest::Run;
}

bool nodesFromStandardInput(const FleetSettings& settings) {
    return settings.nodeFile.empty() || settings.nodeFile == "-";
}

}  // namespace nimbrel
