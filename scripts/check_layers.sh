#!/bin/sh
# The folders of src/ are a stack: fleet and cli over survey over report
# over client over text over system. A file may include its own folder and
# the folders below it, never one above; fleet/ and cli/, the two programs,
# do not include each other. Only client/ includes the library's header,
# and only system/ the operating system's headers (the entry points keep
# what they must, and unit tests set up pipes and signals of their own).
# Prints each include that breaks this and exits 1 if there is one.
set -eu
cd "$(dirname "$0")/../src"

# Sets `rank` to the folder's place in the stack, -1 for none; no subshell,
# so that the check stays quick on a loaded machine.
rank_of() {
    case "$1" in
        system) rank=0 ;;
        text) rank=1 ;;
        client) rank=2 ;;
        report) rank=3 ;;
        survey) rank=4 ;;
        cli) rank=5 ;;
        fleet) rank=5 ;;
        *) rank=-1 ;;
    esac
}

# The operating system's headers: POSIX, Linux and Windows, not the C++ library's.
# <getopt.h> is not one of them: the C library's option parser asks nothing
# of the system, and the fleet's options are read with it.
os_header='^#include <\(windows\|io\|shellapi\|unistd\|fcntl\|poll\|signal\|termios\|time\|limits\|pthread\|dirent\|sys/[a-z_/]*\|linux/[a-z_/]*\)\.h>'

# Files outside system/ that may include them: the entry points, and the
# unit tests, which set up pipes and signals of their own.
os_allowed() {
    case "$1" in
        cli/main.cpp | fleet/fleet_main.cpp) return 0 ;;
        *_test.cpp) return 0 ;;
        *) return 1 ;;
    esac
}

status=0
for file in */*.h */*.cpp; do
    layer=${file%%/*}
    rank_of "$layer"
    own=$rank
    if [ "$own" -lt 0 ]; then
        echo "$file: src/$layer/ is no layer of the stack" >&2
        status=1
        continue
    fi
    if [ "$layer" != system ] && ! os_allowed "$file"; then
        grep -n "$os_header" "$file" | while IFS= read -r line; do
            echo "$file: includes an operating system header outside system/: ${line#*:}"
        done
    fi
    # Only the quoted includes of the program's own folders and the library's header.
    grep -n '^#include "' "$file" | while IFS= read -r line; do
        target=${line#*:#include \"}
        target=${target%%\"*}
        case "$target" in
            hvnapi.h)
                if [ "$layer" != client ]; then
                    echo "$file: includes the library's header outside client/: ${line#*:}"
                fi
                ;;
            */*)
                folder=${target%%/*}
                rank_of "$folder"
                other=$rank
                if [ "$other" -gt "$own" ]; then
                    echo "$file: $layer/ includes $folder/, a folder above it: ${line#*:}"
                elif [ "$folder" != "$layer" ] && [ "$other" -eq "$own" ] && [ "$other" -ge 0 ]; then
                    echo "$file: $layer/ includes $folder/, the other program: ${line#*:}"
                fi
                ;;
        esac
    done
done >"${TMPDIR:-/tmp}/nimbrel-layers.$$"
if [ -s "${TMPDIR:-/tmp}/nimbrel-layers.$$" ]; then
    cat "${TMPDIR:-/tmp}/nimbrel-layers.$$" >&2
    status=1
fi
rm -f "${TMPDIR:-/tmp}/nimbrel-layers.$$"
exit $status
