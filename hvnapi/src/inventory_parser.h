// Reads the inventory text that describes a simulated server.
#pragma once

#include <string>
#include <string_view>

#include "inventory.h"

namespace hvnsim {

/// Where and why an inventory could not be read; line counts from 1.
struct InventoryFault {
    unsigned line = 0;
    std::string message;
};

/// An inventory read from text, or the first fault that stopped it.
struct ParseResult {
    bool ok = false;
    Inventory inventory;
    InventoryFault fault;
};

/// Reads inventory text (UTF-8, one directive a line).
ParseResult parseInventory(std::string_view text);

}  // namespace hvnsim
