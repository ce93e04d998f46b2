// What a caller that surveys many nodes asks of a run beyond its report.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "survey/node_outcome.h"
#include "system/exclusive_output.h"

namespace nimbrel {

/// What a caller that surveys many nodes is told as soon as it happens.
struct SurveyEvents {
    /// Called once the sign-on has succeeded, before anything else is asked
    /// of the node; with `context`.
    void (*signedOn)(const void* context) = nullptr;
    const void* context = nullptr;
};

/// Who watches the scans go: told of the file space and the replies so far
/// each time they are counted into `objectsScanned` (every 1,024 replies,
/// and at a scan's end) and when a file space begins.
struct ScanWatch {
    void (*seen)(void* context, std::u16string_view fileSpace, std::uint64_t scanned) = nullptr;
    void* context = nullptr;
};

/// What a caller other than the program's own entry point asks of a run.
struct SurveyOptions {
    /// The node's part of the detail files' names; empty: the node name.
    std::u16string_view fileTag = {};
    /// Whether a detail file's name may be a symbolic link: a caller that
    /// writes into a folder of its own follows one only to a device.
    LinkRule detailLinks = LinkRule::Follow;
    /// Filled as the run goes, when given.
    NodeOutcome* outcome = nullptr;
    /// Raised as replies of the scans arrive (every 1,024, and at a scan's
    /// end), when given; another process may read it while the run goes on.
    std::atomic<std::uint64_t>* objectsScanned = nullptr;
    /// With `objectsScanned`: told of the scans' progress; nothing when not given.
    ScanWatch watch = {};
    /// Told of the sign-on's success; nothing when not given.
    SurveyEvents events = {};
};

}  // namespace nimbrel
