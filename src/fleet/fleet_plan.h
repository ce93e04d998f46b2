// What a fleet run is asked to do, built once before it starts and handed
// down whole.
#pragma once

#include <string>
#include <vector>

#include "client/library_version.h"
#include "fleet/fleet_options.h"

namespace nimbrel {

/// A fleet run's plan: its command line, its nodes, the password and the
/// library it runs with.
struct FleetPlan {
    FleetSettings settings;
    std::vector<std::string> nodes;  ///< as the list gives them, in its order
    std::string password;
    LibraryVersion library;  ///< as the version gate read it
    char** argv = nullptr;   ///< the fleet's own, handed to the library's set-up in each node
};

}  // namespace nimbrel
