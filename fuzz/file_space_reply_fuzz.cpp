// File space reply records as the library may leave them: random bytes,
// names without NUL, any type and flag. The first two bytes choose the code
// that ends the reply loop.
#include <cstdint>
#include <cstring>

#include "fuzz/dev_null.h"
#include "fuzz/scripted_library.h"
#include "survey/file_spaces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    std::int16_t endCode;
    std::memcpy(&endCode, data, sizeof endCode);
    nimbrel::fuzzing::scriptReplies(3, data + 2, size - 2, endCode);

    nimbrel::FileSpaceList list;
    nimbrel::Output& console = nimbrel::fuzzing::nullOutput();
    nimbrel::FileSpaceQuery query{};
    nimbrel::enumerateFileSpaces(1, u"*", console, query, list);
    for (const std::u16string& name : list.names) {
        if (name.size() > 1025) {
            __builtin_trap();
        }
    }
    nimbrel::flushOutput(console);
    return 0;
}
