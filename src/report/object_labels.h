// The words printed for the bytes of a counted object.
#pragma once

#include <cstdint>
#include <string_view>

namespace nimbrel {

/// Bit of the encryption-type byte that marks AES-128.
inline constexpr std::uint8_t kAes128Bit = 0x08;

/// "AES_128BIT" when the AES-128 bit is set (it wins over DES-56), else "DES_56BIT".
inline std::string_view encryptionLabel(std::uint8_t encryptionType) {
    return (encryptionType & kAes128Bit) != 0 ? "AES_128BIT" : "DES_56BIT";
}

/// "YES" for 1, "NO" for 2, "UNKNOWN" for anything else.
inline std::string_view compressionLabel(std::uint8_t compression) {
    return compression == 1 ? "YES" : compression == 2 ? "NO" : "UNKNOWN";
}

/// "A" (active) for 1, "I" (inactive) for anything else.
inline std::string_view stateLabel(std::uint8_t state) {
    return state == 1 ? "A" : "I";
}

}  // namespace nimbrel
