// Writes replies into the caller's buffer at the offsets of the interface
// records.
#pragma once

#include <cstddef>
#include <string_view>

#include "inventory.h"
#include "record_kinds.h"

namespace hvnsim {

/// Writes text into a fixed wide field: followed by a NUL when shorter than the field, else
/// exactly the field's first characters with no NUL.
void writeWideField(void* record, TextField field, std::u16string_view text);

/// Writes a file space reply over the previous one: name, type and unicode flag only.
void writeFileSpaceReply(void* buffer, const FileSpace& fs);

/// Writes the numeric fields of an object reply (state only into a backup reply).
void writeObjectValues(void* buffer, QueryKind kind, const ObjectValues& values);

/// Writes a listed object, names and numeric fields, into an object reply.
void writeListedObject(void* buffer, QueryKind kind, const ListedObject& object);

}  // namespace hvnsim
