// The argument vector, any count and any bytes: the input is split into
// arguments at its NUL bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "fuzz/dev_null.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args = {"nimbrel"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    args.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    argv.push_back(nullptr);

    nimbrel::RunSettings settings;
    nimbrel::Output& console = nimbrel::fuzzing::nullOutput();
    if (nimbrel::checkArguments(static_cast<int>(argv.size() - 1), argv.data(), console,
                                settings)) {
        // What was accepted is terminated and within its bounds.
        if (std::u16string_view(settings.nodename).size() > nimbrel::kMaxNameBytes ||
            std::u16string_view(settings.fsname).size() > nimbrel::kMaxFileSpaceBytes) {
            __builtin_trap();
        }
    }
    nimbrel::flushOutput(console);
    return 0;
}
