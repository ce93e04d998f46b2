// The command-line values of one run, tested and widened.
#pragma once

#include <string_view>

#include "text/wide_text.h"

namespace nimbrel {

/// Longest node name, admin ID and admin password, in bytes as typed.
inline constexpr std::size_t kMaxNameBytes = 64;
/// Longest file space name or pattern, in bytes as typed.
inline constexpr std::size_t kMaxFileSpaceBytes = 1024;

/// Filled once by checkArguments, read-only afterwards.
struct RunSettings {
    char16_t nodename[kMaxNameBytes + 1] = {};
    char16_t adminid[kMaxNameBytes + 1] = {};
    char16_t adminpw[kMaxNameBytes + 1] = {};
    char16_t fsname[kMaxFileSpaceBytes + 1] = {};
    bool verbose = false;  ///< true for verbose mode, false for brief mode
};

/// The node name as wide text.
inline std::u16string_view nodeName(const RunSettings& settings) {
    return wideView(std::data(settings.nodename), kMaxNameBytes + 1);
}

}  // namespace nimbrel
