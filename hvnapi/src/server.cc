#include "server.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo_inventory.h"
#include "inventory_parser.h"
#include "sim_control.h"
#include "utf.h"

namespace hvnsim {

namespace {

constexpr std::string_view kDemoSource = "(built-in demo)";

// File names are bytes; show them as UTF-8 when they are, byte for byte
// otherwise, rather than refuse to name the file.
std::u16string wideFromBytes(std::string_view bytes) {
    if (std::optional<std::u16string> decoded = utf8ToUtf16(bytes)) {
        return *decoded;
    }
    return std::u16string(bytes.begin(), bytes.end());
}

bool readWholeFile(const char* path, std::string& text, std::string& reason) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        reason = std::string("cannot open the file: ") + std::strerror(errno);
        return false;
    }
    char chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(std::data(chunk), 1, sizeof chunk, file)) > 0) {
        text.append(std::data(chunk), n);
    }
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    (void)std::fclose(file);  // read-only: nothing is lost when the close fails
    if (failed) {
        reason = std::string("cannot read the file: ") + std::strerror(error);
        return false;
    }
    return true;
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A fresh server with its trace open; the inventory comes after.
void startServer(Server& server, const std::string& tracePath) {
    closeTrace(server.trace);
    server = Server{};
    server.loaded = true;
    std::string reason;
    if (!tracePath.empty() && !openTrace(server.trace, tracePath, reason)) {
        server.traceFault = u"HVNSIM: cannot open trace file " + wideFromBytes(tracePath) + u": " +
                            wideFromBytes(reason);
    }
}

void applyInventory(Server& server, std::string_view text, std::string_view source) {
    ParseResult parsed = parseInventory(text);
    if (!parsed.ok) {
        server.inventoryFault = u"HVNSIM: inventory " + wideFromBytes(source) + u", line " +
                                wideFromBytes(std::to_string(parsed.fault.line)) + u": " +
                                wideFromBytes(parsed.fault.message);
        return;
    }
    server.inventory = std::move(parsed.inventory);
    server.inventoryOk = true;
    server.faults = makeFaultPlan(server.inventory.failRules);
}

}  // namespace

Server& theServer() {
    // Never destroyed: a caller may still call in from its own static
    // destructors after ours would have run.
    static Server* server = new Server;
    return *server;
}

std::mutex& serverMutex() {
    static std::mutex mutex;
    return mutex;
}

void loadServer(Server& server, std::string_view text, std::string_view source,
                const std::string& tracePath) {
    startServer(server, tracePath);
    applyInventory(server, text, source);
}

void unloadServer(Server& server) {
    closeTrace(server.trace);
    server = Server{};
}

void ensureLoaded(Server& server) {
    if (server.loaded) {
        return;
    }
    const std::string path = environmentValue("HVNSIM_SERVER");
    const std::string tracePath = environmentValue("HVNSIM_TRACE");
    if (path.empty()) {
        loadServer(server, demoInventoryText(), kDemoSource, tracePath);
        return;
    }
    std::string text;
    std::string reason;
    if (!readWholeFile(path.c_str(), text, reason)) {
        startServer(server, tracePath);
        server.inventoryFault =
            u"HVNSIM: inventory " + wideFromBytes(path) + u": " + wideFromBytes(reason);
        return;
    }
    loadServer(server, text, path, tracePath);
}

void resetSimulator(std::string_view text, std::string_view source, const std::string& tracePath) {
    const std::lock_guard lock(serverMutex());
    loadServer(theServer(), text, source, tracePath);
}

void resetSimulatorFromEnvironment() {
    const std::lock_guard lock(serverMutex());
    unloadServer(theServer());
}

}  // namespace hvnsim
