// Generated objects of a bulk run: every field follows from the object's
// index, so a run of billions costs no memory.
#pragma once

#include <cstdint>

#include "inventory.h"
#include "reply_writer.h"

namespace hvnsim {

/// Which of the two names of a generated object.
enum class NamePart { kHigh, kLow };

/// The numeric fields of generated object `index` of a run.
ObjectValues bulkValues(const BulkRun& bulk, std::uint64_t index);

/// The length in characters of a name of generated object `index`.
std::uint32_t bulkNameLength(const BulkRun& bulk, NamePart part, std::uint64_t index);

/// Character `position` of a name of generated object `index`.
char16_t bulkNameChar(NamePart part, std::uint64_t index, std::uint32_t position);

/// Writes generated object `index`, names and numeric fields, into an object reply.
void writeGeneratedObject(void* buffer, QueryKind kind, const BulkRun& bulk, std::uint64_t index);

}  // namespace hvnsim
