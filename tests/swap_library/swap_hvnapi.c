/* A second, minimal build of the Halvorn API library: the one a site would
 * put in place of ours through LD_LIBRARY_PATH. It reports version 6.0.0.0
 * without wide-text support and serves a node that holds nothing: every
 * query ends at once. It writes no trace, so a run that shows one did not
 * use this library. */
#include "hvnapi.h"

int16_t hvnGetLibraryVersion(hvnVersionRecord* version) {
    version->version = 6;
    version->release = 0;
    version->level = 0;
    version->subLevel = 0;
    version->unicode = 0;
    return HVN_RC_OK;
}

int16_t hvnSetUp(int32_t mtFlag, hvnSetUpRecord* setUp) {
    (void)mtFlag;
    (void)setUp;
    return HVN_RC_OK;
}

int16_t hvnInitEx(hvnHandle* handle, hvnSignOnRecord* signOn, hvnSignOnResult* result) {
    (void)signOn;
    (void)result;
    *handle = 1;
    return HVN_RC_OK;
}

int16_t hvnBeginQuery(hvnHandle handle, int32_t queryType, void* query) {
    (void)handle;
    (void)queryType;
    (void)query;
    return HVN_RC_OK;
}

int16_t hvnGetNextQObj(hvnHandle handle, hvnReplyBlock* reply) {
    (void)handle;
    (void)reply;
    return HVN_RC_NO_MORE;
}

int16_t hvnEndQuery(hvnHandle handle) {
    (void)handle;
    return HVN_RC_OK;
}

int16_t hvnTerminate(hvnHandle handle) {
    (void)handle;
    return HVN_RC_OK;
}

int16_t hvnReturnCodeText(hvnHandle handle, int16_t rc, hvnChar* text) {
    static const char kText[] = "swapped library";
    size_t i;
    (void)handle;
    (void)rc;
    for (i = 0; i < sizeof kText; ++i) {
        text[i] = (hvnChar)kText[i];
    }
    return HVN_RC_OK;
}

int16_t hvnTearDown(int32_t mtFlag) {
    (void)mtFlag;
    return HVN_RC_OK;
}
