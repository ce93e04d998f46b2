#include <array>
#include <string_view>
#include <utility>

#include "ops.h"
#include "record_io.h"
#include "return_codes.h"

namespace hvnsim {

namespace {

constexpr std::uint16_t kSignOnVersion = 4;
constexpr std::uint16_t kAppVersionVersion = 4;
constexpr std::u16string_view kAppName = u"API Test1";

// The application version the sign-on must describe, 5.3.0.0: the level the
// server keeps its answers compatible with.
constexpr std::array<std::pair<std::size_t, std::uint16_t>, 4> kAppLevel = {{
    {offsetof(hvnVersionRecord, version), 5},
    {offsetof(hvnVersionRecord, release), 3},
    {offsetof(hvnVersionRecord, level), 0},
    {offsetof(hvnVersionRecord, subLevel), 0},
}};

// The texts of the sign-on record that must be there and be empty.
constexpr std::array<std::size_t, 4> kEmptyTexts = {
    offsetof(hvnSignOnRecord, text18),
    offsetof(hvnSignOnRecord, text26),
    offsetof(hvnSignOnRecord, text58),
    offsetof(hvnSignOnRecord, text66),
};

// Every text pointer of the sign-on record, none of which may be null.
constexpr std::array<std::size_t, 8> kTextPointers = {
    offsetof(hvnSignOnRecord, nodeName),      offsetof(hvnSignOnRecord, text18),
    offsetof(hvnSignOnRecord, text26),        offsetof(hvnSignOnRecord, adminId),
    offsetof(hvnSignOnRecord, adminPassword), offsetof(hvnSignOnRecord, appName),
    offsetof(hvnSignOnRecord, text58),        offsetof(hvnSignOnRecord, text66),
};

const hvnChar* pointerAt(const hvnSignOnRecord* signOn, std::size_t offset) {
    return loadAt<const hvnChar*>(signOn, offset);
}

std::int16_t checkAppVersion(const hvnSignOnRecord* signOn) {
    const auto* app =
        loadAt<const hvnVersionRecord*>(signOn, offsetof(hvnSignOnRecord, appVersion));
    if (app == nullptr) {
        return rc::kNullPointer;
    }
    if (loadAt<std::uint16_t>(app, offsetof(hvnVersionRecord, stVersion)) != kAppVersionVersion) {
        return rc::kAppVersion;
    }
    if (loadAt<std::uint32_t>(app, offsetof(hvnVersionRecord, unicode)) != 1) {
        return rc::kAppNotUnicode;
    }
    for (const auto& [offset, expected] : kAppLevel) {
        if (loadAt<std::uint16_t>(app, offset) != expected) {
            return rc::kAppLevel;
        }
    }
    return rc::kOk;
}

// The fixed fields and texts of the record and its result, everything but
// who signs on to which node.
std::int16_t checkSignOnRecord(const hvnSignOnRecord* signOn, const hvnSignOnResult* result) {
    if (loadAt<std::uint16_t>(signOn, offsetof(hvnSignOnRecord, stVersion)) != kSignOnVersion) {
        return rc::kSignOnVersion;
    }
    if (const std::int16_t refused = checkAppVersion(signOn)) {
        return refused;
    }
    if (loadAt<std::uint16_t>(signOn, offsetof(hvnSignOnRecord, zero74)) != 0) {
        return rc::kSignOnZero74;
    }
    if (loadAt<std::uint32_t>(signOn, offsetof(hvnSignOnRecord, one76)) != 1) {
        return rc::kSignOnOne76;
    }
    if (!allZero(signOn, offsetof(hvnSignOnRecord, zero80), sizeof(hvnSignOnRecord::zero80))) {
        return rc::kSignOnZeroTail;
    }
    // The library fills the result record in; it takes it only as the
    // caller cleared it, structure version included.
    if (!allZero(result, 0, sizeof(hvnSignOnResult))) {
        return rc::kSignOnResult;
    }
    for (const std::size_t offset : kTextPointers) {
        if (pointerAt(signOn, offset) == nullptr) {
            return rc::kNullPointer;
        }
    }
    for (const std::size_t offset : kEmptyTexts) {
        if (loadAt<char16_t>(pointerAt(signOn, offset), 0) != u'\0') {
            return rc::kSignOnTexts;
        }
    }
    if (readWideText(pointerAt(signOn, offsetof(hvnSignOnRecord, appName))) != kAppName) {
        return rc::kAppName;
    }
    return rc::kOk;
}

}  // namespace

std::int16_t phaseGate(const Server& server) {
    switch (server.phase) {
        case Phase::kFresh:
            return rc::kNotSetUp;
        case Phase::kTornDown:
            return rc::kTornDown;
        case Phase::kSetUp:
            break;
    }
    return rc::kOk;
}

std::int16_t sessionWithOpenQuery(Server& server, hvnHandle handle, Session*& session) {
    if (const std::int16_t refused = phaseGate(server)) {
        return refused;
    }
    session = findSession(server, handle);
    if (session == nullptr) {
        return rc::kUnknownHandle;
    }
    return session->queryOpen ? rc::kOk : rc::kNoQuery;
}

void noteSignOnPassword(Server& server, const hvnSignOnRecord* signOn) {
    if (signOn == nullptr) {
        return;
    }
    const hvnChar* password = pointerAt(signOn, offsetof(hvnSignOnRecord, adminPassword));
    if (password != nullptr) {
        server.secrets.add(readWideText(password));
    }
}

Session* findSession(Server& server, hvnHandle handle) {
    const auto found = server.sessions.find(handle);
    return found != server.sessions.end() ? &found->second : nullptr;
}

std::int16_t initEx(Server& server, hvnHandle* handle, const hvnSignOnRecord* signOn,
                    const hvnSignOnResult* result, hvnHandle& issued) {
    if (handle == nullptr) {
        return rc::kNullPointer;
    }
    storeAt<hvnHandle>(handle, 0, 0);
    if (const std::int16_t refused = phaseGate(server)) {
        return refused;
    }
    if (signOn == nullptr || result == nullptr) {
        return rc::kNullPointer;
    }
    if (const std::int16_t refused = checkSignOnRecord(signOn, result)) {
        return refused;
    }
    const hvnChar* nodeText = pointerAt(signOn, offsetof(hvnSignOnRecord, nodeName));
    const hvnChar* idText = pointerAt(signOn, offsetof(hvnSignOnRecord, adminId));
    const hvnChar* passwordText = pointerAt(signOn, offsetof(hvnSignOnRecord, adminPassword));
    // The server checks who is asking before it says anything about nodes.
    const std::u16string id = readWideText(idText);
    const std::u16string password = readWideText(passwordText);
    bool admitted = false;
    for (const Administrator& admin : server.inventory.admins) {
        admitted = admitted || (admin.id == id && admin.password == password);
    }
    if (!admitted) {
        return rc::kWrongAdmin;
    }
    const std::u16string nodeName = readWideText(nodeText);
    const Node* node = nullptr;
    for (const Node& candidate : server.inventory.nodes) {
        if (candidate.name == nodeName) {
            node = &candidate;
        }
    }
    if (node == nullptr) {
        return rc::kUnknownNode;
    }
    if (node->signOnRefusal != 0) {
        return node->signOnRefusal;
    }
    hvnHandle fresh = server.nextHandle++;
    if (fresh == 0) {
        fresh = server.nextHandle++;
    }
    server.sessions[fresh] = Session{node, false, {}};
    storeAt<hvnHandle>(handle, 0, fresh);
    issued = fresh;
    return rc::kOk;
}

std::int16_t terminate(Server& server, hvnHandle handle) {
    if (const std::int16_t refused = phaseGate(server)) {
        return refused;
    }
    const auto found = server.sessions.find(handle);
    if (found == server.sessions.end()) {
        return rc::kUnknownHandle;
    }
    // Signing off ends an open query, and a library that releases what the
    // query holds reads the query's record once more. A caller that let the
    // record go before signing off is caught here: the bytes have changed,
    // or, under AddressSanitizer, the read itself is reported.
    const OpenQuery& query = found->second.query;
    const bool recordGone = found->second.queryOpen && query.record != nullptr &&
                            loadAt<std::uint16_t>(query.record, 0) != query.recordVersion;
    server.sessions.erase(found);
    return recordGone ? rc::kQueryRecordGone : rc::kOk;
}

}  // namespace hvnsim
