// The library's version, as the version gate reads it.
#pragma once

#include <cstdint>

namespace nimbrel {

/// The four parts of a library version and its Unicode flag.
struct LibraryVersion {
    std::uint16_t version = 0;
    std::uint16_t release = 0;
    std::uint16_t level = 0;
    std::uint16_t subLevel = 0;
    std::uint32_t unicode = 0;
};

/// The version this program was written for: the least library it accepts,
/// and what it reports of itself at sign-on.
inline constexpr LibraryVersion kApplicationVersion = {5, 3, 0, 0, 1};

/// The least level (version, release and level) that has the multithreaded
/// API, which the program needs.
inline constexpr LibraryVersion kMultithreadedLevel = {3, 1, 6, 0, 0};

/// Asks the library for its version; a library that fills in nothing reads as 0.0.0.0.
LibraryVersion queryLibraryVersion();

}  // namespace nimbrel
