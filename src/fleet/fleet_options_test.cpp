/*
 * Tests parseFleetOptions with command lines built from strings. The cases cover abbreviations of
 * long options, refusals worded as GNU programs word them, and the rules that tie --runs to
 * --output-dir, --compare and --keep. Each test walks a table of cases and compares the request,
 * the complaint and the settings that the case names.
 */
#include "fleet/fleet_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel {
namespace {

struct Parsed {
    FleetRequest request;
    FleetSettings settings;
    std::string complaint;
};

// Prepends the program name because argc counts argv[0], and ends argv with a null as main
// receives it. The char pointers point into `args`, which outlives the parse.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "nimbrel-fleet");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // Fresh settings on every call; parseFleetOptions resets optind itself, so cases can run one
    // after another.
    Parsed parsed{};
    parsed.request = parseFleetOptions(static_cast<int>(args.size()), argv.data(), parsed.settings,
                                       parsed.complaint);
    return parsed;
}

// The settings the options give, each with its default unless a case names it.
struct Options {
    // Defaults copied from FleetSettings, so a case only needs to name the fields it changes.
    unsigned jobs = kDefaultJobs;
    std::string outputDir = ".";
    bool verbose = false;
    bool resume = false;
    std::string compareDir{};
    std::uint64_t timeoutSeconds = 0;
    bool check = false;
};

// Any abbreviation that begins one long option alone stands for it, with its
// value after a blank or an equals sign, as in GNU programs.
TEST(FleetOptionsTest, AnUnambiguousAbbreviationStandsForItsOption) {
    // Both "--jo=5" and "--j 3" reach jobs; "--t=2h" shows the suffix giving 7200 seconds.
    const struct {
        std::vector<std::string> args;
        FleetRequest request;
        Options expected;
    } cases[] = {
        {{"--j", "3", "ops", "*"}, FleetRequest::Run, {.jobs = 3}},
        {{"--jo=5", "ops", "*"}, FleetRequest::Run, {.jobs = 5}},
        {{"--out", "reports", "ops", "*"}, FleetRequest::Run, {.outputDir = "reports"}},
        {{"--o=reports", "ops", "*"}, FleetRequest::Run, {.outputDir = "reports"}},
        {{"--verb", "ops", "*"}, FleetRequest::Run, {.verbose = true}},
        {{"--res", "ops", "*"}, FleetRequest::Run, {.resume = true}},
        {{"--comp", "last-week", "ops", "*"}, FleetRequest::Run, {.compareDir = "last-week"}},
        {{"--t=2h", "ops", "*"}, FleetRequest::Run, {.timeoutSeconds = 7200}},
        {{"--ch", "ops", "*"}, FleetRequest::Run, {.check = true}},
        {{"--vers"}, FleetRequest::Version, {}},
        {{"--h"}, FleetRequest::Help, {}},
        // Written in full, each is its own option, though another begins alike.
        {{"--verbose", "--check", "ops", "*"}, FleetRequest::Run, {.verbose = true, .check = true}},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.args);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(parsed.request, c.request);
        // Help and version also come without any complaint.
        EXPECT_EQ(parsed.complaint, "");
        EXPECT_EQ(parsed.settings.jobs, c.expected.jobs);
        EXPECT_EQ(parsed.settings.outputDir, c.expected.outputDir);
        EXPECT_EQ(parsed.settings.verbose, c.expected.verbose);
        EXPECT_EQ(parsed.settings.resume, c.expected.resume);
        EXPECT_EQ(parsed.settings.compareDir, c.expected.compareDir);
        EXPECT_EQ(parsed.settings.timeoutSeconds, c.expected.timeoutSeconds);
        EXPECT_EQ(parsed.settings.check, c.expected.check);
    }
}

// What cannot be read as one option is refused with GNU's words: an
// abbreviation that more than one option begins with names them all, and an
// option is named in full where its abbreviation was given.
TEST(FleetOptionsTest, WhatNamesNoSingleOptionIsRefusedWithGNUWords) {
    // "-vx" accepts -v before refusing x, and "--verbose -xv" stops at x, so the complaint always
    // names the first bad option.
    const struct {
        std::vector<std::string> args;
        std::string complaint;
    } cases[] = {
        {{"--ver", "ops", "*"},
         "option '--ver' is ambiguous; possibilities: '--verbose' '--version'"},
        {{"--v", "ops", "*"}, "option '--v' is ambiguous; possibilities: '--verbose' '--version'"},
        {{"--c=x", "ops", "*"},
         "option '--c=x' is ambiguous; possibilities: '--check' '--compare'"},
        {{"--verb=yes", "ops", "*"}, "option '--verbose' doesn't allow an argument"},
        {{"--check=1", "ops", "*"}, "option '--check' doesn't allow an argument"},
        {{"--vers=2", "ops", "*"}, "option '--version' doesn't allow an argument"},
        {{"ops", "*", "--jo"}, "option '--jobs' requires an argument"},
        {{"ops", "*", "--timeout"}, "option '--timeout' requires an argument"},
        {{"ops", "*", "-o"}, "option '-o' requires an argument"},
        {{"--bogus", "ops", "*"}, "unrecognized option '--bogus'"},
        {{"--verbosely", "ops", "*"}, "unrecognized option '--verbosely'"},
        {{"-x", "ops", "*"}, "invalid option -- 'x'"},
        {{"-vx", "ops", "*"}, "invalid option -- 'x'"},
        {{"--verbose", "-xv", "ops", "*"}, "invalid option -- 'x'"},
    };
    // Only the request and complaint are checked here, not the settings.
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.args);
        EXPECT_EQ(parsed.request, FleetRequest::Refused) << c.args[0];
        EXPECT_EQ(parsed.complaint, c.complaint);
    }
}

// --runs chooses the run's folder and baseline itself, so it refuses the
// options that would choose them; --keep counts its runs and needs it.
TEST(FleetOptionsTest, TheRunsRootTakesItsOwnFolderAndKeepsAFewRuns) {
    // Each case also states the settings left after a refusal. Those show that values stored
    // before the refusal remain, and that a refused --keep writes nothing.
    const struct {
        std::vector<std::string> args;
        std::string complaint;
        std::string runsRoot;
        unsigned keep;
    } cases[] = {
        {{"--runs", "weekly", "ops", "*"}, "", "weekly", 0},
        {{"--ru=weekly", "--keep", "8", "ops", "*"}, "", "weekly", 8},
        {{"--runs", "weekly", "--keep=100000", "ops", "*"}, "", "weekly", 100000},
        {{"--runs", "weekly", "-o", "out", "ops", "*"},
         "--runs chooses the run's folder and its baseline itself; it cannot be used with "
         "--output-dir",
         "weekly",
         0},
        {{"--compare", "before", "--runs", "weekly", "ops", "*"},
         "--runs chooses the run's folder and its baseline itself; it cannot be used with "
         "--compare",
         "weekly",
         0},
        {{"--keep", "4", "ops", "*"}, "--keep needs --runs", "", 4},
        {{"--runs=", "ops", "*"}, "the runs root may not be empty", "", 0},
        {{"--runs", "weekly", "--keep", "0", "ops", "*"},
         "invalid number of runs to keep: '0' (from 1 to 100000)",
         "weekly",
         0},
        {{"--runs", "weekly", "--keep", "-2", "ops", "*"},
         "invalid number of runs to keep: '-2' (from 1 to 100000)",
         "weekly",
         0},
        {{"--runs", "weekly", "--keep", "100001", "ops", "*"},
         "invalid number of runs to keep: '100001' (from 1 to 100000)",
         "weekly",
         0},
        {{"--r", "weekly", "ops", "*"},
         "option '--r' is ambiguous; possibilities: '--resume' '--runs'",
         "",
         0},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.args);
        // Every case has at least two arguments, so both can be read for the trace.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        // An empty expected complaint means the run is accepted; any other means it is refused.
        EXPECT_EQ(parsed.request, c.complaint.empty() ? FleetRequest::Run : FleetRequest::Refused);
        EXPECT_EQ(parsed.complaint, c.complaint);
        // For "--runs=" the empty root is stored before the refusal, so the expected value is "".
        EXPECT_EQ(parsed.settings.runsRoot, c.runsRoot);
        EXPECT_EQ(parsed.settings.keep, c.keep);
    }
}

}  // namespace
}  // namespace nimbrel
