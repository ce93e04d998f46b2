// Writes replies into the caller's buffer at the offsets of the interface
// records.
#pragma once

#include <cstddef>
#include <string_view>

#include "inventory.h"

namespace hvnsim {

/// Which object reply record a query fills.
enum class ObjectKind { kBackup, kArchive };

/// Where the fields of an object reply record lie, in bytes; capacities in characters.
struct ObjectLayout {
    std::size_t hl;
    std::size_t hlCapacity;
    std::size_t ll;
    std::size_t llCapacity;
    std::size_t idHi;
    std::size_t idLo;
    bool hasState;
    std::size_t state;
    std::size_t sizeHi;
    std::size_t sizeLo;
    std::size_t compression;
    std::size_t encryption;
};

/// The layout of the reply record of a kind.
const ObjectLayout& objectLayout(ObjectKind kind);

/// Writes text into a fixed wide field: followed by a NUL when shorter than the field, else
/// exactly the field's first `capacity` characters with no NUL.
void writeWideField(void* record, std::size_t offset, std::size_t capacity,
                    std::u16string_view text);

/// Writes a file space reply over the previous one: name, type and unicode flag only.
void writeFileSpaceReply(void* buffer, const FileSpace& fs);

/// Writes the numeric fields of an object reply (state only into a backup reply).
void writeObjectValues(void* buffer, ObjectKind kind, const ObjectValues& values);

/// Writes a listed object, names and numeric fields, into an object reply.
void writeListedObject(void* buffer, ObjectKind kind, const ListedObject& object);

}  // namespace hvnsim
