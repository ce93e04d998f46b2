// A caller that treats its arguments as the administrator's program does:
// `probe NODE ADMIN PASSWORD ...` sets the library up, overwrites the
// password in its own arguments with 'x', then signs on with its copy of it.
// Exits 0 when signed on, 1 otherwise, so that the test that starts it can
// read the trace it leaves.
#include <cstring>

#include "sim_client.h"
#include "utf.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    if (simtest::setUpLibrary() != 0) {
        return 1;
    }
    simtest::SignOn call(hvnsim::latin1ToUtf16(argv[1]), hvnsim::latin1ToUtf16(argv[2]),
                         hvnsim::latin1ToUtf16(argv[3]));
    std::memset(argv[3], 'x', std::strlen(argv[3]));
    hvnHandle handle = 0;
    const int status = hvnInitEx(&handle, &call.record, &call.result) == 0 ? 0 : 1;
    if (status == 0) {
        hvnTerminate(handle);
    }
    hvnTearDown(1);
    return status;
}
