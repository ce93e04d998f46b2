#include "fuzz/scripted_library.h"

#include <algorithm>
#include <cstring>

#include "hvnapi.h"

namespace nimbrel::fuzzing {

namespace {

struct Script {
    std::int32_t queryType = -1;
    std::int32_t openType = -1;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    std::int16_t endCode = HVN_RC_NO_MORE;
};

Script script;

}  // namespace

void scriptReplies(std::int32_t queryType, const std::uint8_t* data, std::size_t size,
                   std::int16_t endCode) {
    script = {queryType, -1, data, size, 0, endCode};
}

}  // namespace nimbrel::fuzzing

using nimbrel::fuzzing::script;

extern "C" {

int16_t hvnGetLibraryVersion(hvnVersionRecord* version) {
    version->version = 8;
    version->release = 1;
    version->level = 11;
    version->unicode = 1;
    return 0;
}

int16_t hvnSetUp(int32_t, hvnSetUpRecord*) {
    return 0;
}

int16_t hvnInitEx(hvnHandle* handle, hvnSignOnRecord*, hvnSignOnResult*) {
    *handle = 1;
    return 0;
}

int16_t hvnBeginQuery(hvnHandle, int32_t queryType, void*) {
    script.openType = queryType;
    return 0;
}

int16_t hvnGetNextQObj(hvnHandle, hvnReplyBlock* reply) {
    if (script.openType != script.queryType) {
        return HVN_RC_NO_MORE;
    }
    if (script.position >= script.size) {
        // "Another reply" with nothing new, for ever, is an endless server:
        // the program cannot tell it from a very large one, so the script
        // ends such a loop as a server would.
        return script.endCode == HVN_RC_MORE_DATA ? HVN_RC_NO_MORE : script.endCode;
    }
    // Only what the caller said its buffer holds, as a real library would.
    std::size_t length = std::min<std::size_t>(reply->bufferLen, script.size - script.position);
    std::memcpy(reply->buffer, script.data + script.position, length);
    script.position += std::max<std::size_t>(length, 1);
    return HVN_RC_MORE_DATA;
}

int16_t hvnEndQuery(hvnHandle) {
    return 0;
}

int16_t hvnTerminate(hvnHandle) {
    return 0;
}

int16_t hvnReturnCodeText(hvnHandle, int16_t, hvnChar* text) {
    static const char16_t kText[] = u"scripted failure";
    std::memcpy(text, kText, sizeof kText);
    return 0;
}

int16_t hvnTearDown(int32_t) {
    return 0;
}

}  // extern "C"
