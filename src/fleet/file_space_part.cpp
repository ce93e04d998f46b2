/*
 * Turns file space records into a flat byte string and back. appendFileSpacePart adds one record
 * after any already in the string, and decodeFileSpacePart walks a whole string record by record.
 * Each record is a fixed head followed by the name's bytes and then the type's bytes, with no
 * separator between them. The head holds the counts, the two text lengths and the two flags, so a
 * reader finds where each record ends only from the lengths in its head.
 */
#include "fleet/file_space_part.h"

#include <cstdint>
#include <cstring>

namespace nimbrel {

namespace {

// A record: the counts, the sizes of the name and the type, the Unicode
// and surveyed flags, then the name's and the type's bytes. Both ends are the same program on the
// same machine, so the numbers go in the machine's own order.
struct Fixed {
    std::int64_t backup;
    std::int64_t archive;
    VolumeCounts volume;
    std::uint32_t nameSize;
    std::uint32_t typeSize;
    std::uint8_t unicode;
    std::uint8_t surveyed;
};

// Summed from the field sizes rather than taken as sizeof(Fixed), which could include padding: 4×8
// + 2×8 + 2×4 + 2 = 58 bytes, the exact head that put writes.
constexpr std::size_t kFixedSize =
    sizeof(std::int64_t) * 4 + sizeof(std::uint64_t) * 2 + sizeof(std::uint32_t) * 2 + 2;

template <typename T>
void put(std::string& out, T value) {
    // The value goes through a plain byte buffer, so its bytes are appended exactly as they lie in
    // memory, in the machine's own order.
    char bytes[sizeof value];
    std::memcpy(std::data(bytes), &value, sizeof value);
    out.append(std::data(bytes), sizeof value);
}

template <typename T>
T take(std::string_view& in) {
    T value{};
    // Callers check the remaining size before each head, so this never reads past the view; memcpy
    // also reads positions in the part that are not aligned for T.
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return value;
}

}  // namespace

void appendFileSpacePart(std::string& part, const FileSpaceRecord& fileSpace) {
    put(part, fileSpace.backup);
    put(part, fileSpace.archive);
    put(part, fileSpace.volume.backupActive);
    put(part, fileSpace.volume.backupInactive);
    put(part, fileSpace.volume.backupBytes);
    put(part, fileSpace.volume.archiveBytes);
    put(part, static_cast<std::uint32_t>(fileSpace.name.size()));
    put(part, static_cast<std::uint32_t>(fileSpace.type.size()));
    put(part, static_cast<std::uint8_t>(fileSpace.unicode ? 1 : 0));
    put(part, static_cast<std::uint8_t>(fileSpace.surveyed ? 1 : 0));
    part += fileSpace.name;
    part += fileSpace.type;
}

bool decodeFileSpacePart(std::string_view part, std::vector<FileSpaceRecord>& fileSpaces) {
    while (!part.empty()) {
        if (part.size() < kFixedSize) {
            return false;
        }
        Fixed fixed{};
        fixed.backup = take<std::int64_t>(part);
        fixed.archive = take<std::int64_t>(part);
        fixed.volume.backupActive = take<std::int64_t>(part);
        fixed.volume.backupInactive = take<std::int64_t>(part);
        fixed.volume.backupBytes = take<std::uint64_t>(part);
        fixed.volume.archiveBytes = take<std::uint64_t>(part);
        fixed.nameSize = take<std::uint32_t>(part);
        fixed.typeSize = take<std::uint32_t>(part);
        fixed.unicode = take<std::uint8_t>(part);
        fixed.surveyed = take<std::uint8_t>(part);
        // Summed as size_t so that a head claiming 0xFFFFFFFF and 1 asks for 4294967296 bytes
        // instead of wrapping to 0. The record is appended only after both checks pass, so a cut
        // record leaves nothing behind in fileSpaces.
        if (part.size() < std::size_t{fixed.nameSize} + fixed.typeSize) {
            return false;
        }
        FileSpaceRecord& fileSpace = fileSpaces.emplace_back();
        fileSpace.name.assign(part.substr(0, fixed.nameSize));
        fileSpace.type.assign(part.substr(fixed.nameSize, fixed.typeSize));
        fileSpace.unicode = fixed.unicode != 0;
        fileSpace.backup = fixed.backup;
        fileSpace.archive = fixed.archive;
        fileSpace.volume = fixed.volume;
        fileSpace.surveyed = fixed.surveyed != 0;
        part.remove_prefix(std::size_t{fixed.nameSize} + fixed.typeSize);
    }
    return true;
}

}  // namespace nimbrel
