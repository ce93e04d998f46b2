// Captures what a piece of code writes to an Output, as bytes.
#pragma once

#include <unistd.h>
#include <cstdio>
#include <memory>
#include <string>

#include "text/output.h"

namespace nimbrel::testing {

/// Runs `write` on a fresh Output and returns the bytes it put out.
template <class Write>
std::string captureOutput(Write&& write) {
    std::FILE* file = std::tmpfile();
    auto out = std::make_unique<Output>();
    openOutput(*out, ::dup(fileno(file)));
    write(*out);
    closeOutput(*out);
    std::string bytes;
    std::rewind(file);
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.append(chunk, got);
    }
    std::fclose(file);
    return bytes;
}

}  // namespace nimbrel::testing
