#include <windows.h>

#include "system/command_line.h"

namespace nimbrel {

namespace {

template <class Char>
bool isBlank(Char c) {
    return c == ' ' || c == '\t';
}

// Overwrites, in the command line `line` as the C runtime splits it,
// argument `index` (0 the program), keeping the quotes and the backslashes
// before a quote that shape the split, so that every other argument still
// splits as before.
template <class Char>
void overwriteArgument(Char* line, int index) {
    Char* at = line;
    // The program's name ends at its closing quote or at a blank; no escapes.
    if (*at == '"') {
        ++at;
        while (*at != 0 && *at != '"') {
            ++at;
        }
        if (*at == '"') {
            ++at;
        }
    } else {
        while (*at != 0 && !isBlank(*at)) {
            ++at;
        }
    }
    for (int argument = 1; *at != 0; ++argument) {
        while (isBlank(*at)) {
            ++at;
        }
        bool quoted = false;
        while (*at != 0 && (quoted || !isBlank(*at))) {
            Char* run = at;
            while (*at == '\\') {
                ++at;
            }
            const bool beforeQuote = *at == '"';
            if (argument == index && !beforeQuote) {
                for (Char* b = run; b != at; ++b) {
                    *b = 'x';
                }
            }
            if (beforeQuote) {
                if ((at - run) % 2 == 0) {
                    // "" inside quotes is one quote, and the quotes go on.
                    if (quoted && at[1] == '"') {
                        ++at;
                    } else {
                        quoted = !quoted;
                    }
                }
                ++at;
            } else if (*at != 0 && (quoted || !isBlank(*at))) {
                if (argument == index) {
                    *at = 'x';
                }
                ++at;
            }
        }
        if (argument == index) {
            return;
        }
    }
}

}  // namespace

void hideArgument(char** argv, int index) {
    for (char* at = argv[index]; *at != '\0'; ++at) {
        *at = 'x';
    }
    // The text other processes read (the process's parameter block) is the
    // one GetCommandLineW points into; GetCommandLineA is a copy of it that
    // the process's own calls read. What Windows recorded elsewhere at the
    // start (an audit event of the process's creation, for one) is beyond
    // the process's reach.
    overwriteArgument(::GetCommandLineW(), index);
    overwriteArgument(::GetCommandLineA(), index);
}

}  // namespace nimbrel
