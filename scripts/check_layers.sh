#!/bin/sh
# The folders of src/ are a stack: fleet over cli over survey over report
# over client over text over system. A file may include its own folder and the folders below it,
# never one above; only client/ includes the library's header. Prints each
# include that breaks this and exits 1 if there is one.
set -eu
cd "$(dirname "$0")/../src"

rank() {
    case "$1" in
        system) echo 0 ;;
        text) echo 1 ;;
        client) echo 2 ;;
        report) echo 3 ;;
        survey) echo 4 ;;
        cli) echo 5 ;;
        fleet) echo 6 ;;
        *) echo -1 ;;
    esac
}

status=0
for file in */*.h */*.cpp; do
    layer=${file%%/*}
    own=$(rank "$layer")
    if [ "$own" -lt 0 ]; then
        echo "$file: src/$layer/ is no layer of the stack" >&2
        status=1
        continue
    fi
    # Only the quoted includes of the program's own folders and the library's header.
    grep -n '^#include "' "$file" | while IFS= read -r line; do
        target=$(echo "$line" | sed 's/^[0-9]*:#include "\([^"]*\)".*/\1/')
        case "$target" in
            hvnapi.h)
                if [ "$layer" != client ]; then
                    echo "$file: includes the library's header outside client/: ${line#*:}"
                fi
                ;;
            */*)
                other=$(rank "${target%%/*}")
                if [ "$other" -gt "$own" ]; then
                    echo "$file: $layer/ includes ${target%%/*}/, a folder above it: ${line#*:}"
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
