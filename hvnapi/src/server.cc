#include "server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "demo_inventory.h"
#include "inventory_parser.h"
#include "open_flags.h"
#include "sim_control.h"
#include "utf.h"

namespace hvnsim {

namespace {

constexpr std::string_view kDemoSource = "(built-in demo)";

std::string systemReason(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Reads a regular file of at most kLargestInventory bytes. The file is opened
// without waiting for a writer, so a FIFO is refused rather than waited on,
// and a device that never ends (/dev/zero) is refused before a byte is read.
bool readWholeFile(const char* path, std::string& text, std::string& reason) {
    const int fd = ::open(path, O_RDONLY | kOpenWithoutWaiting | kOpenNotInherited | kOpenBinary);
    if (fd < 0) {
        reason = systemReason("cannot open the file", errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) {
        reason = systemReason("cannot read the file", errno);
    } else if (!S_ISREG(info.st_mode)) {
        ok = false;
        reason = "cannot read the file: not a regular file";
    }
    // The size from fstat is only a hint (the file may grow while it is read,
    // or, under /proc, say 0): the read itself stops one byte past the bound.
    const std::string tooLarge =
        "cannot read the file: larger than " + std::to_string(kLargestInventory) + " bytes";
    if (ok && static_cast<std::uint64_t>(info.st_size) > kLargestInventory) {
        ok = false;
        reason = tooLarge;
    }
    std::array<char, 65536> chunk{};
    while (ok) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ok = false;
            reason = systemReason("cannot read the file", errno);
        } else if (n == 0) {
            break;
        } else if (text.size() + static_cast<std::size_t>(n) > kLargestInventory) {
            ok = false;
            reason = tooLarge;
        } else {
            text.append(chunk.data(), static_cast<std::size_t>(n));
        }
    }
    ::close(fd);  // read-only: nothing is lost when the close fails
    return ok;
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
    server.faults = makeFaultPlan(server.inventory);
    for (const Administrator& admin : server.inventory.admins) {
        server.secrets.add(admin.password);
    }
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
