#!/bin/sh
# Runs the commands of a manual page's EXAMPLES section and checks that each
# ends with the exit status the page gives it.
#
# The commands are the lines of each .EX/.EE block between ".SH EXAMPLES"
# and the next .SH, with their escapes undone (\- \(aq \(dq \(ga \(ti \(ha
# \e \&; any other escape fails the test, so that a command is never run
# other than as a reader sees it). As in the README, every command line ends
# in "# exit status N", which the reader sees too. A roff comment right
# before a block (only .PP, .RS and blank lines between) says more about it,
# with the words of readme_examples_test.sh:
#   .\" not run: REASON   the block is not run (a real server, a terminal)
#   .\" needs: WHAT...    the block is skipped where one of these is missing
#   .\" input: TEXT       each command of the block reads TEXT and a line end
#                         on standard input
# The passages of the page's Windows text (from ".if \n[windows] \{\" to
# ".\}") are left out, those of the Linux one (".if !\n[windows] \{\") read;
# any other condition in the section fails the test.
# The section becomes a Markdown document of ```sh blocks with those
# comments, line for line (a line number it reports is the page's), which
# readme_examples_test.sh runs, in the order of the page, in one bash, in a
# scratch folder.
#
# The pages are written for the installed system: the programs on PATH, the
# stand-in's library in /usr/lib/nimbrel-standin, the documents in
# /usr/share/doc. Every "/usr/" of the commands becomes ROOT/usr/, and
# ROOT/usr/bin comes first on PATH. ROOT is the folder into which the
# packages were unpacked; without it, a ROOT is made from the build and
# source trees: usr/bin holds copies of BUILD_DIR/bin's two programs, and
# links make usr/lib/nimbrel-standin BUILD_DIR/lib,
# usr/share/doc/nimbrel/examples the repository's examples/ and
# usr/share/doc/nimbrel-standin/demo.inv the demo server's inventory. Each
# /usr/ path a command names must exist under ROOT.
# As on the installed system, a program finds the stand-in's library only
# where a command names its folder with LD_LIBRARY_PATH: the packaged
# programs have no run path, and the copies' run path, $ORIGIN/../lib, leads
# to ROOT/usr/lib, which holds no library.
#
# Usage: man_examples_test.sh PAGE BUILD_DIR SOURCE_DIR [ROOT]
#   PAGE       the manual page, plain or gzipped (PAGE.gz)
#   BUILD_DIR  a folder with bin/ and lib/, as readme_examples_test.sh takes
set -u
page=$1
# Absolute, as the links below point at them from another folder.
build=$(cd "$2" && pwd) || exit 1
source=$(cd "$3" && pwd) || exit 1
root=${4:-}

here=$(cd "$(dirname "$0")" && pwd) || exit 1
work=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-man-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

unset LD_LIBRARY_PATH
if [ -z "$root" ]; then
    root=$work/root
    mkdir -p "$root/usr/bin" "$root/usr/lib" "$root/usr/share/doc/nimbrel" \
        "$root/usr/share/doc/nimbrel-standin" &&
        cp "$build/bin/nimbrel" "$build/bin/nimbrel-fleet" "$root/usr/bin/" &&
        ln -s "$build/lib" "$root/usr/lib/nimbrel-standin" &&
        ln -s "$source/examples" "$root/usr/share/doc/nimbrel/examples" &&
        ln -s "$source/hvnapi/examples/demo.inv" "$root/usr/share/doc/nimbrel-standin/demo.inv" ||
        exit 1
fi

case $page in
*.gz) gzip -dc "$page" >"$work/page" || exit 1 ;;
*) cp "$page" "$work/page" || exit 1 ;;
esac

awk -v root="$root" '
    function undo(text,    rest, out, at) {
        gsub(/\\e/, "\001", text)
        gsub(/\\-/, "-", text)
        gsub(/\\\(aq/, "\047", text)
        gsub(/\\\(dq/, "\"", text)
        gsub(/\\\(ga/, "`", text)
        gsub(/\\\(ti/, "~", text)
        gsub(/\\\(ha/, "^", text)
        gsub(/\\&/, "", text)
        if (index(text, "\\") > 0) {
            print "man_examples_test.sh: line " NR ": an escape this test does not undo: " $0 >"/dev/stderr"
            failed = 1
        }
        gsub(/\001/, "\\", text)
        # /usr/ of the installed system, wherever it stands in the line.
        out = ""
        while ((at = index(text, "/usr/")) > 0) {
            out = out substr(text, 1, at - 1) root "/usr/"
            text = substr(text, at + 5)
        }
        return out text
    }
    /^\.SH/ { examples = ($0 ~ /^\.SH[ \t]+"?EXAMPLES"?[ \t]*$/); print ""; next }
    !examples { print ""; next }
    /^\.if[ \t]+\\n\[windows\][ \t]+\\\{\\$/ { windows = 1; print ""; next }
    /^\.if[ \t]+!\\n\[windows\][ \t]+\\\{\\$/ || /^\.\\\}$/ { windows = 0; print ""; next }
    windows { print ""; next }
    /^\.(if|ie|el)([ \t]|$)/ {
        print "man_examples_test.sh: line " NR ": a condition this test does not follow: " $0 >"/dev/stderr"
        failed = 1
        print ""
        next
    }
    /^\.EX/ { inside = 1; blocks++; print "```sh"; next }
    /^\.EE/ { inside = 0; print "```"; next }
    inside { print undo($0); next }
    /^\.\\"[ \t]*(not run|needs|input):/ {
        text = $0
        sub(/^\.\\"[ \t]*/, "", text)
        print "<!-- " undo(text) " -->"
        next
    }
    /^\.(PP|P|LP|RS|RE)([ \t].*)?$/ || /^[ \t]*$/ || /^\.\\"/ { print ""; next }
    # Any other line is text a reader sees: it ends what a comment said.
    { print "text" }
    END {
        if (blocks == 0) { print "man_examples_test.sh: no .EX block in EXAMPLES" >"/dev/stderr"; exit 1 }
        if (inside) { print "man_examples_test.sh: an .EX block without .EE" >"/dev/stderr"; exit 1 }
        exit failed
    }
' "$work/page" >"$work/examples.md" || exit 1

# A path of the installed system that the commands name, and the packages
# (or the links above) lack, is a wrong path in the page.
missing=0
grep -o "$root/usr/[^ ;|&)>'\"]*" "$work/examples.md" | LC_ALL=C sort -u >"$work/paths"
while IFS= read -r path; do
    if [ ! -e "$path" ]; then
        echo "FAILED: the page names ${path#"$root"}, which the installed tree lacks"
        missing=1
    fi
done <"$work/paths"

PATH=$root/usr/bin:$PATH
export PATH
sh "$here/readme_examples_test.sh" "$work/examples.md" "$build" "$source"
status=$?
[ "$missing" -eq 0 ] || exit 1
exit "$status"
