#include "client/session.h"

#include <cstring>

#include "client/library_version.h"
#include "hvnapi.h"
#include "text/wide_text.h"

namespace nimbrel {

static_assert(kRcOk == HVN_RC_OK && kRcFinished == HVN_RC_FINISHED && kRcNoMore == HVN_RC_NO_MORE &&
              kRcMoreData == HVN_RC_MORE_DATA);
static_assert(kRcTextChars >= HVN_RC_TEXT_CHARS);

namespace {

constexpr std::int32_t kMultiThreaded = 1;

// Texts the sign-on record points at; the library may read them until sign-off.
constexpr char16_t kEmptyText[1] = u"";
constexpr char16_t kApplicationName[] = u"API Test1";

hvnChar* textPointer(const char16_t* text) {
    // The library's records take non-const pointers; it does not write through these.
    return const_cast<hvnChar*>(text);
}

}  // namespace

std::int16_t setUpLibrary(char** argv) {
    hvnSetUpRecord record;
    std::memset(&record, 0, sizeof record);
    record.stVersion = 4;
    record.argv = argv;
    return hvnSetUp(kMultiThreaded, &record);
}

void tearDownLibrary() {
    hvnTearDown(kMultiThreaded);
}

std::int16_t signOn(const SignOnNames& names, Handle& handle) {
    // Describes this program to the library: the version it was written for.
    hvnVersionRecord appVersion;
    std::memset(&appVersion, 0, sizeof appVersion);
    appVersion.stVersion = 4;
    appVersion.version = kApplicationVersion.version;
    appVersion.release = kApplicationVersion.release;
    appVersion.level = kApplicationVersion.level;
    appVersion.subLevel = kApplicationVersion.subLevel;
    appVersion.unicode = kApplicationVersion.unicode;

    hvnSignOnRecord record;
    std::memset(&record, 0, sizeof record);
    record.stVersion = 4;
    record.appVersion = &appVersion;
    record.nodeName = textPointer(names.nodename);
    record.text18 = textPointer(std::data(kEmptyText));
    record.text26 = textPointer(std::data(kEmptyText));
    record.adminId = textPointer(names.adminid);
    record.adminPassword = textPointer(names.adminpw);
    record.appName = textPointer(std::data(kApplicationName));
    record.text58 = textPointer(std::data(kEmptyText));
    record.text66 = textPointer(std::data(kEmptyText));
    record.one76 = 1;

    hvnSignOnResult result;
    std::memset(&result, 0, sizeof result);
    hvnHandle libraryHandle = handle;
    std::int16_t rc = hvnInitEx(&libraryHandle, &record, &result);
    handle = libraryHandle;
    return rc;
}

std::int16_t endQuery(Handle handle) {
    return hvnEndQuery(handle);
}

std::int16_t signOff(Handle handle) {
    return hvnTerminate(handle);
}

std::u16string_view returnCodeText(Handle handle, std::int16_t rc, RcText& buffer) {
    // Cleared first and terminated after: a library that writes nothing, or
    // writes no NUL, still leaves a text that ends inside the buffer.
    std::memset(std::data(buffer.text), 0, sizeof buffer.text);
    hvnReturnCodeText(handle, rc, std::data(buffer.text));
    buffer.text[kRcTextChars - 1] = u'\0';
    return wideView(std::data(buffer.text), kRcTextChars);
}

}  // namespace nimbrel
