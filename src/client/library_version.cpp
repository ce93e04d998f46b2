#include "client/library_version.h"

#include <cstring>

#include "hvnapi.h"

namespace nimbrel {

LibraryVersion queryLibraryVersion() {
    hvnVersionRecord record;
    std::memset(&record, 0, sizeof record);
    record.stVersion = 2;
    // The result is not looked at: a library that fills in nothing reads as
    // 0.0.0.0, which the version gate refuses.
    hvnGetLibraryVersion(&record);
    LibraryVersion version;
    version.version = record.version;
    version.release = record.release;
    version.level = record.level;
    version.subLevel = record.subLevel;
    version.unicode = record.unicode;
    return version;
}

}  // namespace nimbrel
