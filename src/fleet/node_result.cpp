#include "fleet/node_result.h"

#include <cstring>

#include "system/descriptor_io.h"

namespace nimbrel {

namespace {

// Sent alone before the record once the sign-on has succeeded: a value that
// no record's first byte, its status, takes.
constexpr char kSignedOn = '\xA5';

// The record: a status byte, the counts, the failed call's return code,
// the lengths of the message and of the return code's text, then both
// texts. Both ends are the same program on the same machine, so the
// numbers go in the machine's own order.
struct Header {
    std::uint8_t status;
    std::int64_t fileSpaces;
    std::int64_t backup;
    std::int64_t archive;
    VolumeCounts volume;
    std::int64_t fileSpacesSkipped;
    std::int16_t rc;
    std::uint8_t rcKnown;        // 0 or 1
    std::uint8_t signOnRefused;  // 0 or 1
    std::uint32_t messageSize;
    std::uint32_t rcTextSize;
};

}  // namespace

bool sendSignedOn(int fd) {
    return writeAll(fd, std::string_view(&kSignedOn, 1)) == 0;
}

bool tellsSignedOn(const std::string& bytes) {
    return !bytes.empty() && bytes.front() == kSignedOn;
}

bool sendNodeResult(int fd, const NodeResult& result) {
    Header header{};
    header.status = static_cast<std::uint8_t>(result.status);
    header.fileSpaces = result.fileSpaces;
    header.backup = result.backup;
    header.archive = result.archive;
    header.volume = result.volume;
    header.fileSpacesSkipped = result.fileSpacesSkipped;
    header.rc = result.rc.value_or(0);
    header.rcKnown = result.rc ? 1 : 0;
    header.signOnRefused = result.signOnRefused ? 1 : 0;
    header.messageSize = static_cast<std::uint32_t>(result.message.size());
    header.rcTextSize = static_cast<std::uint32_t>(result.rcText.size());
    std::string record(sizeof header, '\0');
    std::memcpy(record.data(), &header, sizeof header);
    record += result.message;
    record += result.rcText;
    return writeAll(fd, record) == 0;
}

bool decodeNodeResult(const std::string& bytes, NodeResult& result) {
    const std::size_t start = tellsSignedOn(bytes) ? 1 : 0;
    Header header{};
    if (bytes.size() < start + sizeof header) {
        return false;
    }
    std::memcpy(&header, bytes.data() + start, sizeof header);
    // A node tells no status of the fleet's own (not started, timed out).
    if (bytes.size() - start - sizeof header !=
            std::uint64_t{header.messageSize} + header.rcTextSize ||
        header.status > static_cast<std::uint8_t>(NodeStatus::Crashed) || header.rcKnown > 1 ||
        header.signOnRefused > 1) {
        return false;
    }
    result.status = static_cast<NodeStatus>(header.status);
    result.fileSpaces = header.fileSpaces;
    result.backup = header.backup;
    result.archive = header.archive;
    result.volume = header.volume;
    result.fileSpacesSkipped = header.fileSpacesSkipped;
    result.rc = header.rcKnown != 0 ? std::optional<std::int16_t>(header.rc) : std::nullopt;
    result.signOnRefused = header.signOnRefused != 0;
    result.message.assign(bytes, start + sizeof header, header.messageSize);
    result.rcText.assign(bytes, start + sizeof header + header.messageSize, header.rcTextSize);
    return true;
}

}  // namespace nimbrel
