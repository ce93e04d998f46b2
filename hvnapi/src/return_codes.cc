/*
 * Maps return codes to the texts callers get back. Fixed texts sit in one table. The three codes
 * whose texts quote a number for each query kind (query version, reply version, reply buffer size)
 * get their texts built from the kind table on each lookup, so a changed version or size shows up
 * in the text without an edit here. builtinText tries the fixed table first, then the per-kind
 * one, and gives nullopt for any other code; unknownCodeText turns such a code into a text
 * carrying only the number.
 */
#include "return_codes.h"

#include "record_kinds.h"

namespace hvnsim {

namespace {

// One fixed text per entry. The lookup returns the first match, so a second entry for the same
// code, in either table, would never be reached.
struct CodeText {
    std::int16_t code;
    const char* text;
};

// Kept in one table so the reference in docs/inventory.md can be checked
// against it line by line.
constexpr CodeText kTexts[] = {
    {rc::kOk, "HVNSIM: success"},
    {rc::kFinished, "HVNSIM: query finished"},
    {rc::kNoMore, "HVNSIM: no more replies"},
    {rc::kMoreData, "HVNSIM: a reply lies in the buffer"},
    {rc::kInventory, "HVNSIM: the server inventory could not be read"},
    {rc::kNotSetUp, "HVNSIM: the library is not set up"},
    {rc::kAlreadySetUp, "HVNSIM: the library is already set up"},
    {rc::kTornDown, "HVNSIM: the library has been torn down"},
    {rc::kMtFlag, "HVNSIM: the multithread flag must be 1"},
    {rc::kNullPointer, "HVNSIM: a required pointer is null"},
    {rc::kSetUpVersion, "HVNSIM: unknown set-up record structure version (expected 4)"},
    {rc::kSignOnVersion, "HVNSIM: unknown sign-on record structure version (expected 4)"},
    {rc::kWrongAdmin, "HVNSIM: sign-on refused: wrong administrator ID or password"},
    {rc::kUnknownNode, "HVNSIM: sign-on refused: unknown node name"},
    {rc::kAppVersion,
     "HVNSIM: sign-on refused: unknown application version record structure version "
     "(expected 4)"},
    {rc::kAppNotUnicode, "HVNSIM: sign-on refused: the application is not a unicode application"},
    {rc::kUnknownHandle, "HVNSIM: unknown session handle"},
    {rc::kQueryOpen, "HVNSIM: a query is already open on this session"},
    {rc::kNoQuery, "HVNSIM: no query is open on this session"},
    {rc::kQueryType, "HVNSIM: unknown query type"},
    {rc::kReplyBlockVersion, "HVNSIM: unknown reply block structure version (expected 2)"},
    {rc::kUnknownFileSpace, "HVNSIM: object query names no file space of the signed-on node"},
    {rc::kObjectName,
     "HVNSIM: object query name not supported (expected high-level \"*\", low-level \"\\*\", "
     "object type 1)"},
    {rc::kFilter, "HVNSIM: object query filter not supported (expected an empty text)"},
    {rc::kBackupSelection,
     "HVNSIM: backup query selection not supported (expected state selector 0xFF and a zero "
     "range bound)"},
    {rc::kArchiveSelection,
     "HVNSIM: archive query selection not supported (expected range leads 0, 0xFFFF, 0, "
     "0xFFFF, other range bytes 0 and pattern \"*\")"},
    {rc::kInternal, "HVNSIM: internal error in the simulated server"},
    {rc::kTraceFile, "HVNSIM: the trace file could not be opened"},
    {rc::kQueryRecordGone,
     "HVNSIM: sign-off found the open query's record changed (released before sign-off?)"},
    {rc::kVersionRecord, "HVNSIM: unknown version record structure version (expected 2)"},
    {rc::kAppLevel, "HVNSIM: sign-on refused: the application version must be 5.3.0.0"},
    {rc::kSignOnZero74,
     "HVNSIM: sign-on refused: the 16-bit field at offset 74 of the sign-on record must be 0"},
    {rc::kSignOnOne76,
     "HVNSIM: sign-on refused: the 32-bit field at offset 76 of the sign-on record must be 1"},
    {rc::kSignOnZeroTail,
     "HVNSIM: sign-on refused: bytes 80 to 100 of the sign-on record must be 0"},
    {rc::kSignOnTexts,
     "HVNSIM: sign-on refused: the texts at offsets 18, 26, 58 and 66 of the sign-on record must "
     "be empty"},
    {rc::kAppName, "HVNSIM: sign-on refused: the application name must be \"API Test1\""},
    {rc::kSignOnResult, "HVNSIM: sign-on refused: the result record must be all zero"},
    {rc::kSetUpTexts, "HVNSIM: the texts of the set-up record must be empty"},
    {rc::kWaitInterrupted,
     "HVNSIM: the call was cut short: a signal interrupted its wait for the server"},
};

// Texts that name a fact of each kind of query, taken from the table that
// the checks themselves use.
struct PerKindText {
    std::int16_t code;
    const char* lead;
    // Picks the number to quote for one kind out of its KindFacts. Each captureless lambda in the
    // table converts to this plain function pointer, which lets the table stay constexpr.
    std::uint32_t (*fact)(const KindFacts&);
    // Added once, after the last number rather than after each one; it is empty for the two
    // version codes.
    const char* unit;
};

// Each text lists every kind in allKinds, so adding a kind there lengthens these texts with no
// change here.
constexpr PerKindText kPerKindTexts[] = {
    {rc::kQueryVersion, "HVNSIM: unknown query record structure version",
     [](const KindFacts& k) -> std::uint32_t { return k.queryVersion; }, ""},
    {rc::kReplyVersion, "HVNSIM: unknown reply record structure version",
     [](const KindFacts& k) -> std::uint32_t { return k.replyVersion; }, ""},
    {rc::kBufferShort, "HVNSIM: reply buffer too short",
     [](const KindFacts& k) -> std::uint32_t { return k.replySize; }, " bytes"},
};

// "LEAD (file space F, backup B, archive A UNIT)"
std::string perKindText(const PerKindText& entry) {
    std::string text = std::string(entry.lead) + " (";
    for (const KindFacts& kind : allKinds()) {
        // A separator goes before every kind but the first, so the list never starts with a comma.
        if (kind.kind != allKinds().front().kind) {
            text += ", ";
        }
        text += std::string(kind.name) + " " + std::to_string(entry.fact(kind));
    }
    return text + entry.unit + ")";
}

}  // namespace

// Both tables are searched linearly, and codes in kTexts take precedence over the per-kind ones. A
// fixed text is copied from its literal, while a per-kind text is built anew on every call.
std::optional<std::string> builtinText(std::int16_t code) {
    for (const CodeText& entry : kTexts) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    for (const PerKindText& entry : kPerKindTexts) {
        if (entry.code == code) {
            return perKindText(entry);
        }
    }
    // Any code found in neither table ends here, whether negative or an unlisted positive value.
    return std::nullopt;
}

std::string unknownCodeText(std::int16_t code) {
    // The signed code is printed as it is, so -5 gives "HVNSIM: return code -5".
    return "HVNSIM: return code " + std::to_string(code);
}

}  // namespace hvnsim
