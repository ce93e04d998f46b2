#!/bin/sh
# The fleet's pages in a real browser: runs pages_test.py with a python3
# that has Selenium (Debian's, for the system's python3), or skips (77)
# with a message where none has it or the browser is missing.
# Usage: pages_test.sh NIMBREL_FLEET
set -u
here=$(dirname "$0")
for python in python3 /usr/bin/python3; do
    if "$python" -c "import selenium" >/dev/null 2>&1; then
        exec "$python" "$here/pages_test.py" "$@"
    fi
done
echo "skipped: no python3 has Selenium (Debian's python3-selenium); see scripts/prereqs.sh"
exit 77
