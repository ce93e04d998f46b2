// Backup or archive reply records (FUZZ_QUERY_TYPE, 1 or 0, chooses which
// scan gets the input) as the library may leave them: random bytes, names
// without NUL, any field values. The first two bytes choose the code that
// ends the loop of that scan.
#include <fcntl.h>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/dev_null.h"
#include "fuzz/scripted_library.h"
#include "report/detail_files.h"
#include "survey/object_scan.h"

namespace {

// Detail files that are open but write to /dev/null, so that every row is formatted.
nimbrel::DetailFiles& nullDetailFiles() {
    static nimbrel::DetailFiles files;
    for (nimbrel::DetailFile* file : {&files.byKind[0], &files.byKind[1]}) {
        if (!file->open) {
            nimbrel::openOutput(file->out, ::open("/dev/null", O_WRONLY | O_CLOEXEC));
            file->open = true;
        }
    }
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    std::int16_t endCode;
    std::memcpy(&endCode, data, sizeof endCode);
    static auto storage = std::make_unique<nimbrel::ScanStorage>();
    nimbrel::Output& console = nimbrel::fuzzing::nullOutput();
    nimbrel::DetailFiles& files = nullDetailFiles();
    nimbrel::fuzzing::scriptReplies(FUZZ_QUERY_TYPE, data + 2, size - 2, endCode);
    nimbrel::scanFileSpace(1, u"/fuzz", true, console, files, *storage);
    nimbrel::flushOutput(console);
    for (nimbrel::DetailFile& file : files.byKind) {
        nimbrel::flushOutput(file.out);
    }
    return 0;
}
