// Byte-level access to the caller's packed records. The records are packed
// to the byte, so a field may sit at any address: every read and write goes
// through memcpy at an offset rather than through a typed pointer.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "hvnapi.h"

namespace hvnsim {

/// Reads a T stored at a byte offset of a record, whatever its alignment.
template <class T>
T loadAt(const void* record, std::size_t offset) {
    T value;
    // T may itself be a pointer field of the record: its own width is meant.
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset,
                sizeof value);  // NOLINT(bugprone-sizeof-expression)
    return value;
}

/// Stores a T at a byte offset of a record, whatever its alignment.
template <class T>
void storeAt(void* record, std::size_t offset, T value) {
    std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

/// Whether `count` bytes of a record from `offset` on are all zero.
bool allZero(const void* record, std::size_t offset, std::size_t count);

/// Reads a caller's zero-terminated wide text (the pointer need not be aligned).
std::u16string readWideText(const hvnChar* text);

/// Reads a fixed wide field of a record up to its NUL or its last character.
std::u16string readWideField(const void* record, std::size_t offset, std::size_t capacity);

}  // namespace hvnsim
