#include "fleet/node_result.h"

#include <cstring>

#include "system/descriptor_io.h"

namespace nimbrel {

namespace {

// The record: a status byte, the counts, the message's length and the
// message. Both ends are the same program on the same machine, so the
// numbers go in the machine's own order.
struct Header {
    std::uint8_t status;
    std::int64_t fileSpaces;
    std::int64_t backup;
    std::int64_t archive;
    VolumeCounts volume;
    std::int64_t fileSpacesSkipped;
    std::uint32_t messageSize;
};

}  // namespace

bool sendNodeResult(int fd, const NodeResult& result) {
    Header header{};
    header.status = static_cast<std::uint8_t>(result.status);
    header.fileSpaces = result.fileSpaces;
    header.backup = result.backup;
    header.archive = result.archive;
    header.volume = result.volume;
    header.fileSpacesSkipped = result.fileSpacesSkipped;
    header.messageSize = static_cast<std::uint32_t>(result.message.size());
    std::string record(sizeof header, '\0');
    std::memcpy(record.data(), &header, sizeof header);
    record += result.message;
    return writeWhole(fd, record);
}

bool decodeNodeResult(const std::string& bytes, NodeResult& result) {
    Header header{};
    if (bytes.size() < sizeof header) {
        return false;
    }
    std::memcpy(&header, bytes.data(), sizeof header);
    if (bytes.size() != sizeof header + header.messageSize ||
        header.status > static_cast<std::uint8_t>(NodeStatus::Crashed)) {
        return false;
    }
    result.status = static_cast<NodeStatus>(header.status);
    result.fileSpaces = header.fileSpaces;
    result.backup = header.backup;
    result.archive = header.archive;
    result.volume = header.volume;
    result.fileSpacesSkipped = header.fileSpacesSkipped;
    result.message.assign(bytes, sizeof header, header.messageSize);
    return true;
}

}  // namespace nimbrel
