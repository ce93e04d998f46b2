/*
 * Reads the fleet's command line into FleetSettings with getopt_long and refuses the first thing
 * wrong with a one-line complaint built by fleet_messages. Each option is checked as it arrives.
 * After the options come, in order, the checks on how options combine, on the number of operands
 * and on the operands' lengths. getopt_long's own messages are turned off, so longOptionComplaint
 * and longOptionName rebuild GNU's wording from the same option table, while parseWhole and
 * parseDuration turn values into bounded numbers.
 */
#include "fleet/fleet_options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fleet/fleet_messages.h"
#include "survey/run_settings.h"

namespace nimbrel {

namespace {

// Values start at 256 so that no long-only option can equal the value getopt_long returns for a
// short option letter.
enum LongOnly {
    kHelp = 256,
    kVersion,
    kTimeout,
    kCheck,
    kResume,
    kCompare,
    kRuns,
    kKeep,
    kPasswordFile,
    kMetrics
};

// getopt_long takes any abbreviation that begins one long option alone, as
// GNU programs do; what it refuses in a long option ("--name" or
// "--name=value") is told here as they tell it: an abbreviation that more
// than one option begins with, a value for an option that takes none, or a
// name that no option has.
std::string longOptionComplaint(std::string_view given, const option* options) {
    // Drops the leading "--"; for "--c=x" the text is "c=x".
    const std::string_view text = given.substr(2);
    // find gives npos when there is no '=', and substr(0, npos) then keeps the whole text; for
    // "c=x" the name is "c".
    const std::string_view name = text.substr(0, text.find('='));
    std::vector<const option*> matches;
    // An exact name ends the search and replaces any prefix matches found before it, so an option
    // written in full is never ambiguous.
    for (const option* candidate = options; candidate->name != nullptr; ++candidate) {
        const std::string_view candidateName = candidate->name;
        if (candidateName == name) {
            matches = {candidate};
            break;
        }
        // "ver" is a prefix of both "verbose" and "version", so both are collected and the
        // complaint lists them in table order.
        if (candidateName.starts_with(name)) {
            matches.push_back(candidate);
        }
    }
    if (matches.size() > 1) {
        std::vector<std::string> names;
        names.reserve(matches.size());
        for (const option* match : matches) {
            names.push_back(std::string("--") + match->name);
        }
        return ambiguousOptionMessage(given, names);
    }
    // The name is shorter than the text only when an '=' followed it; "--verb=yes" matches only
    // verbose, which takes no value.
    if (matches.size() == 1 && name.size() < text.size() && matches[0]->has_arg == no_argument) {
        return optionWithoutValueMessage(std::string("--") + matches[0]->name);
    }
    // Reached when no option begins with the name.
    return unrecognizedOptionMessage(given);
}

// The long option whose value getopt_long gives for `value`, as the user
// would write it in full.
std::string longOptionName(int value, const option* options) {
    // Finds an option by the value getopt_long returns for it; an empty result also tells the
    // caller that the value belongs to no option.
    for (const option* candidate = options; candidate->name != nullptr; ++candidate) {
        if (candidate->val == value) {
            return std::string("--") + candidate->name;
        }
    }
    return {};
}

// A whole number from 1 to `most`, digits alone.
bool parseWhole(const char* text, unsigned most, unsigned& number) {
    // strtoul would accept a sign or leading blanks and turn "-2" into a huge number, so the first
    // character must be a digit.
    if (text[0] < '0' || text[0] > '9') {
        return false;
    }
    char* end = nullptr;
    // Cleared so that only an ERANGE from this call is seen.
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    // Trailing characters, 0 and anything above `most` are refused; with most 100000, "100001"
    // fails.
    if (errno != 0 || *end != '\0' || value < 1 || value > most) {
        return false;
    }
    number = static_cast<unsigned>(value);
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
    // The suffix, if any, chooses the unit; any other character after the digits refuses the text.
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
    // A suffix must be the last character ("2hx" fails), and the bound is divided by the unit
    // before multiplying so the product cannot overflow: with h the most is 4294967295 / 3600 =
    // 1193046, so "1193047h" is refused.
    if (errno != 0 || (*end != '\0' && end[1] != '\0') || value == 0 ||
        value > kMaxTimeoutSeconds / unit) {
        return false;
    }
    seconds = value * unit;
    return true;
}

FleetRequest parseFleetOptions(int argc, char** argv, FleetSettings& settings,
                               std::string& complaint) {
    // Each of -j, -o and -v has a long form whose value is its own letter, so one case serves both
    // spellings; the null entry ends the scans in the helpers.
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
        {"runs", required_argument, nullptr, kRuns},
        {"keep", required_argument, nullptr, kKeep},
        {"password-file", required_argument, nullptr, kPasswordFile},
        {"metrics", required_argument, nullptr, kMetrics},
        {nullptr, 0, nullptr, 0},
    };
    // 0 starts the scan afresh, so that a second call reads a new command line.
    optind = 0;
    // getopt_long prints nothing itself; every complaint is built here.
    opterr = 0;
    int option = 0;
    bool outputDirGiven = false;
    // The leading ':' makes a missing value come back as ':' rather than '?'. Options may also
    // follow the operands, for example "ops * --jo".
    while ((option = getopt_long(argc, argv, ":j:o:v", std::data(kOptions), nullptr)) != -1) {
        switch (option) {
            case 'j':
                // Jobs must run from 1 to kMaxJobs; a refused value leaves the default in place.
                if (!parseWhole(optarg, kMaxJobs, settings.jobs)) {
                    complaint = invalidJobsMessage(optarg, kMaxJobs);
                    return FleetRequest::Refused;
                }
                break;
            case 'o':
                settings.outputDir = optarg;
                // Records that -o was given, because the default "." cannot show it, and "-o ."
                // must still clash with --runs.
                outputDirGiven = true;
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
            case kRuns:
                settings.runsRoot = optarg;
                if (settings.runsRoot.empty()) {
                    complaint = emptyRunsRootMessage();
                    return FleetRequest::Refused;
                }
                break;
            case kKeep:
                if (!parseWhole(optarg, kMaxKeptRuns, settings.keep)) {
                    complaint = invalidKeepMessage(optarg, kMaxKeptRuns);
                    return FleetRequest::Refused;
                }
                break;
            case kPasswordFile:
                settings.passwordFile = optarg;
                if (settings.passwordFile.empty()) {
                    complaint = emptyPasswordFileNameMessage();
                    return FleetRequest::Refused;
                }
                break;
            case kMetrics:
                settings.metricsFile = optarg;
                if (settings.metricsFile.empty()) {
                    complaint = emptyMetricsFileNameMessage();
                    return FleetRequest::Refused;
                }
                break;
            // Help and version return at once, before operands or conflicts are checked, so
            // "--vers" alone is accepted.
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
            case ':': {
                // An abbreviation is named in full, as the option it stands for.
                const std::string_view given = argv[optind - 1];
                complaint = missingOptionValueMessage(
                    given.starts_with("--") ? longOptionName(optopt, std::data(kOptions)) : given);
                return FleetRequest::Refused;
            }
            default:
                // optopt is 0 for a long option that getopt_long cannot name,
                // the option's own value for one given a value it does not
                // take, and the letter of an unknown short option, which is
                // no option's value.
                complaint = optopt == 0 || !longOptionName(optopt, std::data(kOptions)).empty()
                                ? longOptionComplaint(argv[optind - 1], std::data(kOptions))
                                : invalidShortOptionMessage(static_cast<char>(optopt));
                return FleetRequest::Refused;
        }
    }
    // The runs root chooses the run's folder and its baseline itself.
    if (!settings.runsRoot.empty() && (outputDirGiven || !settings.compareDir.empty())) {
        complaint = runsRootConflictMessage(outputDirGiven ? "--output-dir" : "--compare");
        return FleetRequest::Refused;
    }
    // keep stays 0 unless --keep was given, because parseWhole refuses 0.
    if (settings.keep != 0 && settings.runsRoot.empty()) {
        complaint = keepWithoutRunsMessage();
        return FleetRequest::Refused;
    }
    const int left = argc - optind;
    // With 0 or 1 operands, ADMINID or FSPATTERN is missing.
    if (left < 2) {
        complaint = missingOperandMessage(left);
        return FleetRequest::Refused;
    }
    if (left > 3) {
        // Names the fourth operand, the first one past NODEFILE.
        complaint = extraOperandMessage(argv[optind + 3]);
        return FleetRequest::Refused;
    }
    settings.adminid = argv[optind];
    settings.fsPattern = argv[optind + 1];
    // With no NODEFILE the name is empty, which nodesFromStandardInput treats as standard input.
    settings.nodeFile = left == 3 ? argv[optind + 2] : "";
    // Lengths are counted in bytes.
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
