/*
 * Overwrites the value bytes of every environment entry for a name, then unsets that name.
 */
#include "system/environment.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace nimbrel {

void eraseEnvironmentVariable(std::string_view name) {
    // The '=' keeps name A from matching an entry for AB.
    const std::string prefix = std::string(name) + "=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string_view(*entry).starts_with(prefix)) {
            for (char* at = *entry + prefix.size(); *at != '\0'; ++at) {
                *at = 'x';
            }
        }
    }
    ::unsetenv(prefix.substr(0, name.size()).c_str());
}

}  // namespace nimbrel
