/*
 * Clears this process's dumpable flag with prctl, giving errno when the call fails.
 */
#include "system/core_files.h"

#include <sys/prctl.h>

#include <cerrno>

namespace nimbrel {

int keepOutOfCoreFiles() {
    // prctl returns 0 on success and -1 with errno set on failure.
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : errno;
}

}  // namespace nimbrel
