#!/bin/sh
# The time of a first `make demo`: a fresh clone of this repository's HEAD
# in a scratch folder, `make demo` run there once, and the wall, user and
# system seconds it took, as GNU time reports them. The tools the build
# needs should be installed already (scripts/prereqs.sh), so that their
# installation is not counted; the machine should be quiet, as for the
# benchmark.
# Usage: sh bench/demo_build_time.sh
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-demo-XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone -q "$here" "$work/tree"
cd "$work/tree"
start=$(date +%s.%N)
if command -v /usr/bin/time >/dev/null 2>&1; then
    /usr/bin/time -f 'user %U s, system %S s' -o "$work/time" make demo >"$work/log" 2>&1
else
    make demo >"$work/log" 2>&1
    echo "user and system time: /usr/bin/time is not installed" >"$work/time"
fi
end=$(date +%s.%N)
steps=$(grep -c '^\[[0-9]*/[0-9]*\]' "$work/log" || true)
wall=$(awk -v start="$start" -v end="$end" 'BEGIN { printf "%.1f", end - start }')
printf 'fresh make demo: %s s of wall time, %s; %s build steps\n' "$wall" "$(cat "$work/time")" \
    "$steps"
