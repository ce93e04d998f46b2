#!/bin/sh
# Runs each command of the README that is marked with the exit status it
# ends with: a line inside a fenced block that ends in "# exit status N".
# The commands are written for the top of the repository after `make demo`,
# so they run in a scratch folder laid out like it: build/ is the build
# folder under test and examples/ the repository's examples.
#
# Usage: readme_examples_test.sh README BUILD_DIR SOURCE_DIR
set -u
readme=$1
build=$2
source=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-readme-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
ln -s "$build" "$work/build"
ln -s "$source/examples" "$work/examples"
# The commands say themselves which server they use; the demo server otherwise.
unset HVNSIM_SERVER HVNSIM_TRACE

awk '
    /^[ \t]*```/ { fenced = !fenced; next }
    fenced && match($0, /# exit status [0-9]+[ \t]*$/) {
        status = substr($0, RSTART + 14)
        sub(/[ \t]*$/, "", status)
        print status "\t" $0
    }
' "$readme" >"$work/.commands"

passed=0
failed=0
tab=$(printf '\t')
while IFS="$tab" read -r expected command; do
    (cd "$work" && sh -c "$command") >"$work/.log" 2>&1 </dev/null
    status=$?
    if [ "$status" -eq "$expected" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED (exit status $status, expected $expected): $command"
        sed 's/^/    /' "$work/.log"
    fi
done <"$work/.commands"

if [ "$passed" -eq 0 ] && [ "$failed" -eq 0 ]; then
    echo "no command marked with '# exit status N' in $readme"
    exit 1
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
