#include "system/command_line.h"

namespace nimbrel {

void hideArgument(char** argv, int index) {
    // The process list reads main's vector itself: the same length, so that
    // the other arguments stay where it shows them.
    for (char* at = argv[index]; *at != '\0'; ++at) {
        *at = 'x';
    }
}

}  // namespace nimbrel
