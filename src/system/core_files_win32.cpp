#include "system/core_files.h"

namespace nimbrel {

// Windows writes no core file of a process by itself, and a process of
// the same user may always read another's memory: there is nothing to
// set here.
int keepOutOfCoreFiles() {
    return 0;
}

}  // namespace nimbrel
