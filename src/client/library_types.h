// The program's view of the library's handle and return codes. Only the
// files of this folder include the library's own header; everything else
// of the program sees these names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nimbrel {

/// The library's handle of a sign-on; 0 until sign-on sets it.
using Handle = std::uint32_t;

/// Return codes the program tells apart.
inline constexpr std::int16_t kRcOk = 0;
inline constexpr std::int16_t kRcFinished = 2;     ///< ends an object scan like kRcNoMore
inline constexpr std::int16_t kRcNoMore = 121;     ///< no more replies
inline constexpr std::int16_t kRcMoreData = 2200;  ///< a reply lies in the buffer

/// The library's answer to a sign-on whose administrator ID or password is
/// wrong; it has no code of its own for an expired or locked ID.
inline constexpr std::int16_t kRcWrongAdministrator = 9009;

/// Whether a refused sign-on's code concerns the administrator's
/// credentials rather than the node.
constexpr bool refusesTheAdministrator(std::int16_t rc) {
    return rc == kRcWrongAdministrator;
}

/// Bytes of the reply block every query hands the library with its fetches.
inline constexpr std::size_t kReplyBlockSize = 18;

/// Characters of the buffer that receives a return code's text.
inline constexpr std::size_t kRcTextChars = 1026;

/// Receives a return code's text from the library.
struct RcText {
    char16_t text[kRcTextChars];
};

}  // namespace nimbrel
