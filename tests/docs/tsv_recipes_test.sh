#!/bin/sh
# Runs tsv_recipes_test.py, the manual's recipe for reading the fleet's TSV
# summaries with READER, under a Python that has it: any python3 for the
# csv module; for pandas the first of python3 and the system's
# /usr/bin/python3 (where Debian's python3-pandas goes) that imports it.
# Without one, exits with 77 (skipped).
#
# Usage: tsv_recipes_test.sh csv|pandas PAGE FLEET_PROGRAM
set -u
reader=$1
here=$(dirname "$0")
for python in python3 /usr/bin/python3; do
    command -v "$python" >/dev/null 2>&1 || continue
    if [ "$reader" = csv ] || "$python" -c 'import pandas' >/dev/null 2>&1; then
        exec "$python" "$here/tsv_recipes_test.py" "$@"
    fi
done
if [ "$reader" = pandas ]; then
    echo "skipped: no python3 here imports pandas (Debian's python3-pandas; sh scripts/prereqs.sh tests installs it as root)"
else
    echo "skipped: no python3 here"
fi
exit 77
