#!/bin/sh
# Runs the commands of a Markdown document (the README, or a page of docs/)
# and checks what they claim, in the order in which a reader meets them.
#
# Every line of a ```sh block is a command the reader is told to type, and
# each must say how it ends: a line ending in "# exit status N" runs and must
# end with N. A line without it fails the test, unless its block is marked as
# one that cannot run here. HTML comments right before a fenced block (blank
# lines between are allowed) say more about it:
#   <!-- not run: REASON -->  the block is not run (it builds, needs root or a
#                             real server); the reason is printed
#   <!-- needs: WHAT... -->   the block is skipped where one of these is
#                             missing: a program, or a path (a word with a /)
#                             in the scratch folder
#   <!-- input: TEXT -->      each command of the block reads TEXT and a line
#                             end on standard input (otherwise /dev/null)
#   <!-- output -->           the block must equal the standard output of the
#                             command run last, carriage returns dropped
#   <!-- file: PATH -->       the block must equal the file PATH, carriage
#                             returns dropped
#
# The commands are written for the top of the repository after `make demo`,
# so they run in a scratch folder laid out like it: build/ holds everything
# of the build folder under test but its demo/ folder, examples/ is the
# repository's, HOME is a scratch folder and the commands run one after
# another in one bash, so that an exported variable stays for the commands
# after it.
#
# Usage: readme_examples_test.sh DOCUMENT BUILD_DIR SOURCE_DIR [LIB_DIR]
#   BUILD_DIR  a folder with bin/ (the programs), lib/ (the library) and, for
#              the install example, the rest of a build folder
#   LIB_DIR    the folder of libhvnapi.so.1 when it is not BUILD_DIR/lib, as
#              for programs unpacked from the packages: it becomes build/lib
#              and is named by LD_LIBRARY_PATH
set -u
document=$1
build=$2
source=$3
library=${4:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-docs-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/build" "$work/home" || exit 1
for entry in "$build"/* "$build"/.[!.]*; do
    [ -e "$entry" ] || continue
    name=${entry##*/}
    [ "$name" = demo ] && continue
    [ -n "$library" ] && [ "$name" = lib ] && continue
    ln -s "$entry" "$work/build/$name" || exit 1
done
if [ -n "$library" ]; then
    ln -s "$library" "$work/build/lib" || exit 1
    LD_LIBRARY_PATH=$library
    export LD_LIBRARY_PATH
fi
ln -s "$source/examples" "$work/examples" || exit 1
HOME=$work/home
export HOME
# The commands say themselves which server they use; the demo server otherwise.
unset HVNSIM_SERVER HVNSIM_TRACE NIMBREL_PASSWORD

# The document becomes a bash script of steps: run_step for a command,
# check_text for a block that shows what a command printed or wrote.
awk -v document="$document" '
    function quote(text) { gsub(/\047/, "\047\\\047\047", text); return "\047" text "\047" }
    function reset() { notrun = ""; needs = ""; input = ""; expect = ""; has_input = 0 }
    BEGIN { reset() }
    /^[ \t]*<!--.*-->[ \t]*$/ && !fenced {
        text = $0
        sub(/^[ \t]*<!--[ \t]*/, "", text)
        sub(/[ \t]*-->[ \t]*$/, "", text)
        if (text ~ /^not run:/) { notrun = substr(text, 9); sub(/^[ \t]*/, "", notrun) }
        else if (text ~ /^needs:/) { needs = substr(text, 7); sub(/^[ \t]*/, "", needs) }
        else if (text ~ /^input:/) { input = substr(text, 7); sub(/^[ \t]/, "", input); has_input = 1 }
        else if (text == "output") expect = "output"
        else if (text ~ /^file:/) { expect = substr(text, 6); gsub(/[ \t]/, "", expect) }
        next
    }
    /^[ \t]*```/ {
        if (!fenced) {
            fenced = 1
            language = $0
            sub(/^[ \t]*```[ \t]*/, "", language)
            start = NR
            if (language == "sh") kind = "commands"
            else if (expect != "") { kind = "expected"; print "check_text " NR + 1 " " quote(expect) " <<\047NIMBREL_DOC_END\047" }
            else kind = "other"
            if (kind == "commands" && notrun != "") print "skip_block " NR " " quote(notrun)
            if (kind == "commands" && needs != "") print "need_program " NR " " quote(needs)
            next
        }
        fenced = 0
        if (kind == "expected") print "NIMBREL_DOC_END"
        if (kind == "commands" && needs != "") print "end_need"
        reset()
        next
    }
    /^[ \t]*$/ && !fenced { next }
    !fenced { reset(); next }
    kind == "expected" { print; next }
    kind != "commands" || notrun != "" { next }
    /^[ \t]*(#.*)?$/ { next }
    {
        if (match($0, /# exit status [0-9]+[ \t]*$/)) {
            status = substr($0, RSTART + 14)
            sub(/[ \t]*$/, "", status)
            print "run_step " NR " " status " " quote(has_input ? input : "") " " has_input " " quote($0)
        } else {
            print "unmarked " NR " " quote($0)
        }
    }
    END { if (fenced) print "unclosed " start }
' "$document" >"$work/.steps" || exit 1

cat >"$work/.script" <<'EOF'
passed=0
failed=0
skipped=0
skipping=
failure() {
    failed=$((failed + 1))
    echo "FAILED, line $1: $2"
}
run_step() {
    if [ -n "$skipping" ]; then skipped=$((skipped + 1)); return; fi
    if [ "$4" = 1 ]; then printf '%s\n' "$3" >"$NIMBREL_DOC_WORK/.in"; else : >"$NIMBREL_DOC_WORK/.in"; fi
    eval "$5" >"$NIMBREL_DOC_WORK/.out" 2>"$NIMBREL_DOC_WORK/.err" <"$NIMBREL_DOC_WORK/.in"
    step_status=$?
    if [ "$step_status" -eq "$2" ]; then
        passed=$((passed + 1))
    else
        failure "$1" "exit status $step_status, expected $2: $5"
        sed 's/^/    /' "$NIMBREL_DOC_WORK/.out" "$NIMBREL_DOC_WORK/.err"
    fi
}
check_text() {
    cat >"$NIMBREL_DOC_WORK/.expected"
    if [ -n "$skipping" ]; then return; fi
    if [ "$2" = output ]; then actual=$NIMBREL_DOC_WORK/.out; else actual=$2; fi
    if [ ! -f "$actual" ]; then failure "$1" "no file $2"; return; fi
    tr -d '\r' <"$actual" >"$NIMBREL_DOC_WORK/.actual"
    if diff -u "$NIMBREL_DOC_WORK/.expected" "$NIMBREL_DOC_WORK/.actual" >"$NIMBREL_DOC_WORK/.diff"; then
        passed=$((passed + 1))
    else
        failure "$1" "the block differs from $2 (- the document, + the program)"
        sed 's/^/    /' "$NIMBREL_DOC_WORK/.diff"
    fi
}
skip_block() { echo "not run, line $1: $2"; }
need_program() {
    for needed in $2; do
        case $needed in
        */*) [ -e "$needed" ] && continue ;;
        *) command -v "$needed" >/dev/null 2>&1 && continue ;;
        esac
        echo "skipped, line $1: no $needed here"
        skipping=yes
    done
}
end_need() { skipping=; }
unmarked() { failure "$1" "a command without '# exit status N' or '<!-- not run: ... -->': $2"; }
unclosed() { failure "$1" "a fenced block that is never closed"; }
EOF
cat "$work/.steps" >>"$work/.script"
cat >>"$work/.script" <<'EOF'
echo "$passed passed, $failed failed, $skipped skipped"
if [ "$passed" -eq 0 ] && [ "$failed" -eq 0 ]; then
    echo "nothing checked in the document"
    exit 1
fi
[ "$failed" -eq 0 ]
EOF

cd "$work" && NIMBREL_DOC_WORK=$work bash "$work/.script"
