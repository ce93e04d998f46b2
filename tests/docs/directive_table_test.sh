#!/bin/sh
# The table of directives in docs/test-server.md has a row for every
# directive that the full language, hvnapi/docs/inventory.md, describes
# under a heading of its own ("### `NAME ...`"), so that a directive added
# to the stand-in is not left out of the page most readers start from.
#
# Usage: directive_table_test.sh SOURCE_DIR
set -u
source=$1
language=$source/hvnapi/docs/inventory.md
page=$source/docs/test-server.md

directives=$(sed -n 's/^### `\([a-z-]*\)[ `].*/\1/p' "$language")
if [ -z "$directives" ]; then
    echo "FAILED: no directive heading in $language"
    exit 1
fi
failed=0
for directive in $directives; do
    if ! grep -q "^| \`$directive[ \`]" "$page"; then
        echo "FAILED: docs/test-server.md's table has no row for '$directive'"
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "every directive has its row:" $directives
exit "$failed"
