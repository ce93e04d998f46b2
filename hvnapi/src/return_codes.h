// The codes the simulated server answers with, and their built-in texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hvnsim::rc {

inline constexpr std::int16_t kOk = 0;                    ///< success
inline constexpr std::int16_t kFinished = 2;              ///< an end code a test may choose
inline constexpr std::int16_t kNoMore = 121;              ///< no more replies
inline constexpr std::int16_t kMoreData = 2200;           ///< a reply lies in the buffer
inline constexpr std::int16_t kInventory = 9001;          ///< the inventory could not be read
inline constexpr std::int16_t kNotSetUp = 9002;           ///< call before a successful set-up
inline constexpr std::int16_t kAlreadySetUp = 9003;       ///< second set-up
inline constexpr std::int16_t kTornDown = 9004;           ///< call after tear-down
inline constexpr std::int16_t kMtFlag = 9005;             ///< multithread flag not 1
inline constexpr std::int16_t kNullPointer = 9006;        ///< a required pointer is null
inline constexpr std::int16_t kSetUpVersion = 9007;       ///< set-up record version not 4
inline constexpr std::int16_t kSignOnVersion = 9008;      ///< sign-on record version not 4
inline constexpr std::int16_t kWrongAdmin = 9009;         ///< administrator ID or password wrong
inline constexpr std::int16_t kUnknownNode = 9010;        ///< node not on the server
inline constexpr std::int16_t kAppVersion = 9011;         ///< application version record not 4
inline constexpr std::int16_t kAppNotUnicode = 9012;      ///< application not unicode
inline constexpr std::int16_t kUnknownHandle = 9013;      ///< no session with this handle
inline constexpr std::int16_t kQueryOpen = 9014;          ///< a query is already open
inline constexpr std::int16_t kNoQuery = 9015;            ///< no query is open
inline constexpr std::int16_t kQueryType = 9016;          ///< query type not 0, 1 or 3
inline constexpr std::int16_t kQueryVersion = 9017;       ///< query record version unknown
inline constexpr std::int16_t kReplyBlockVersion = 9018;  ///< reply block version not 2
inline constexpr std::int16_t kReplyVersion = 9019;       ///< reply record version unknown
inline constexpr std::int16_t kBufferShort = 9020;        ///< reply buffer shorter than its record
inline constexpr std::int16_t kUnknownFileSpace = 9021;   ///< no such file space on the node
inline constexpr std::int16_t kObjectName = 9022;         ///< object name record not as expected
inline constexpr std::int16_t kFilter = 9023;             ///< object query filter not empty
inline constexpr std::int16_t kBackupSelection = 9024;    ///< backup state selector or range bound
inline constexpr std::int16_t kArchiveSelection = 9025;   ///< archive ranges or pattern
inline constexpr std::int16_t kInternal = 9026;           ///< the simulator itself failed
inline constexpr std::int16_t kTraceFile = 9027;          ///< the trace file could not be opened
inline constexpr std::int16_t kQueryRecordGone = 9028;    ///< open query's record gone at sign-off
inline constexpr std::int16_t kVersionRecord = 9029;      ///< version record version not 2
inline constexpr std::int16_t kAppLevel = 9030;           ///< application version not 5.3.0.0
inline constexpr std::int16_t kSignOnZero74 = 9031;       ///< sign-on 16-bit field at 74 not 0
inline constexpr std::int16_t kSignOnOne76 = 9032;        ///< sign-on 32-bit field at 76 not 1
inline constexpr std::int16_t kSignOnZeroTail = 9033;     ///< sign-on bytes 80..100 not all 0
inline constexpr std::int16_t kSignOnTexts = 9034;        ///< sign-on unnamed texts not empty
inline constexpr std::int16_t kAppName = 9035;            ///< application name not "API Test1"
inline constexpr std::int16_t kSignOnResult = 9036;       ///< sign-on result record not all 0
inline constexpr std::int16_t kSetUpTexts = 9037;         ///< set-up record texts not empty
inline constexpr std::int16_t kWaitInterrupted =
    9038;  ///< a wait of the call cut short by a signal

}  // namespace hvnsim::rc

namespace hvnsim {

/// The built-in text of a code, or nullopt for a code the library has no text for.
std::optional<std::string> builtinText(std::int16_t code);

/// The text for a code without one of its own, e.g. "HVNSIM: return code 1234".
std::string unknownCodeText(std::int16_t code);

}  // namespace hvnsim
