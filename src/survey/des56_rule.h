// What the survey counts: the program's one rule about an object.
#pragma once

#include <cstdint>

namespace nimbrel {

/// Bit of an object's encryption-type byte that marks DES-56.
inline constexpr std::uint8_t kDes56Bit = 0x04;

/// Whether an object is counted: its DES-56 bit is set, whatever else the
/// byte says (an object marked AES-128 as well still counts).
inline bool isDes56(std::uint8_t encryptionType) {
    return (encryptionType & kDes56Bit) != 0;
}

}  // namespace nimbrel
