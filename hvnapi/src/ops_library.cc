/*
 * Carries out the four library-wide calls on the Server passed in: reporting the version, set-up,
 * code texts and tear-down. setUp moves server.phase to kSetUp and tearDown to kTornDown, while
 * getLibraryVersion and returnCodeText answer in any phase. Inventory and trace-file faults stored
 * on the server are reported by setUp as codes and by returnCodeText as the texts of those codes.
 * Caller records are read and written through loadAt and storeAt at the offsets of their fields.
 */
#include <algorithm>
#include <array>

#include "ops.h"
#include "record_io.h"
#include "return_codes.h"
#include "utf.h"

namespace hvnsim {

namespace {

// setUp and getLibraryVersion refuse any record whose stVersion field differs from these.
constexpr std::uint16_t kSetUpVersion = 4;
constexpr std::uint16_t kVersionRecordVersion = 2;

// The four texts of the set-up record: a caller that asks for nothing
// beyond the defaults leaves them empty.
constexpr std::array<std::size_t, 4> kSetUpTexts = {
    offsetof(hvnSetUpRecord, text1),
    offsetof(hvnSetUpRecord, text2),
    offsetof(hvnSetUpRecord, text3),
    offsetof(hvnSetUpRecord, text4),
};

// HVN_RC_TEXT_CHARS includes the NUL.
constexpr std::size_t kLongestText = HVN_RC_TEXT_CHARS - 1;

// Picks the text in priority order: an inventory override (only when the inventory was read), then
// the stored inventory or trace fault message for its own code, then the built-in text, then the
// unknown-code text. Built-in texts are ASCII, widened one byte per code unit.
std::u16string textFor(const Server& server, std::int16_t code) {
    if (server.inventoryOk) {
        const auto custom = server.inventory.texts.find(code);
        if (custom != server.inventory.texts.end()) {
            return custom->second;
        }
    }
    if (code == rc::kInventory && !server.inventoryFault.empty()) {
        return server.inventoryFault;
    }
    if (code == rc::kTraceFile && !server.traceFault.empty()) {
        return server.traceFault;
    }
    const std::string ascii = builtinText(code).value_or(unknownCodeText(code));
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

std::int16_t getLibraryVersion(Server& server, hvnVersionRecord* version) {
    if (version == nullptr) {
        return rc::kNullPointer;
    }
    // The version check comes before the inventory is consulted, so a wrong stVersion is refused
    // even when the inventory reports no version.
    if (loadAt<std::uint16_t>(version, offsetof(hvnVersionRecord, stVersion)) !=
        kVersionRecordVersion) {
        return rc::kVersionRecord;
    }
    // A broken inventory still gets an answer: the caller asks for the
    // version before anything else and should see the default one.
    const LibraryVersion library = server.inventoryOk ? server.inventory.library : LibraryVersion{};
    if (!library.reports) {
        return rc::kOk;
    }
    storeAt<std::uint16_t>(version, offsetof(hvnVersionRecord, version), library.version);
    storeAt<std::uint16_t>(version, offsetof(hvnVersionRecord, release), library.release);
    storeAt<std::uint16_t>(version, offsetof(hvnVersionRecord, level), library.level);
    storeAt<std::uint16_t>(version, offsetof(hvnVersionRecord, subLevel), library.subLevel);
    storeAt<std::uint32_t>(version, offsetof(hvnVersionRecord, unicode), library.unicode);
    return rc::kOk;
}

std::int16_t setUp(Server& server, std::int32_t mtFlag, const hvnSetUpRecord* record) {
    // The order of checks fixes which code wins: with a broken inventory every setUp returns
    // kInventory whatever its phase or arguments.
    if (!server.inventoryOk) {
        return rc::kInventory;
    }
    if (!server.traceFault.empty()) {
        return rc::kTraceFile;
    }
    if (server.phase == Phase::kSetUp) {
        return rc::kAlreadySetUp;
    }
    if (server.phase == Phase::kTornDown) {
        return rc::kTornDown;
    }
    if (mtFlag != 1) {
        return rc::kMtFlag;
    }
    if (record == nullptr) {
        return rc::kNullPointer;
    }
    if (loadAt<std::uint16_t>(record, offsetof(hvnSetUpRecord, stVersion)) != kSetUpVersion) {
        return rc::kSetUpVersion;
    }
    // Each of the four texts must be empty; only its first character is read.
    for (const std::size_t text : kSetUpTexts) {
        if (loadAt<char16_t>(record, text) != u'\0') {
            return rc::kSetUpTexts;
        }
    }
    // Only a call that passes every check moves the phase; a refused setUp leaves it as it was, so
    // the caller may call again.
    server.phase = Phase::kSetUp;
    return rc::kOk;
}

std::int16_t returnCodeText(Server& server, std::int16_t code, hvnChar* text) {
    if (text == nullptr) {
        return rc::kNullPointer;
    }
    const std::u16string full = textFor(server, code);
    if (server.inventoryOk && server.inventory.textsWithoutNul.contains(code)) {
        // A library that fills the caller's buffer to its end: every
        // character, no cut and no NUL.
        std::copy(full.begin(), full.end(), text);
        return rc::kOk;
    }
    // Otherwise the text is cut to kLongestText characters and always ends in a NUL, so the buffer
    // needs HVN_RC_TEXT_CHARS units.
    std::size_t length = std::min(full.size(), kLongestText);
    // Cutting between the halves of a pair would leave half a character.
    if (length < full.size() && length > 0 && isHighSurrogate(full[length - 1])) {
        // E.g. when the 1,023rd unit begins a pair, the length drops to 1,022, so the NUL follows
        // a whole character.
        --length;
    }
    std::memcpy(text, full.data(), length * sizeof(hvnChar));
    storeAt<char16_t>(text, length * sizeof(hvnChar), u'\0');
    return rc::kOk;
}

std::int16_t tearDown(Server& server, std::int32_t mtFlag) {
    // tearDown is gated like the session calls: before set-up or after an earlier tear-down it
    // returns the phase code.
    if (const std::int16_t refused = phaseGate(server)) {
        return refused;
    }
    if (mtFlag != 1) {
        return rc::kMtFlag;
    }
    // Every session goes at once, open queries included; setUp afterwards returns kTornDown, so
    // the server cannot be set up again.
    server.sessions.clear();
    server.phase = Phase::kTornDown;
    return rc::kOk;
}

}  // namespace hvnsim
