#!/bin/sh
# The ZIP for Windows users as a user meets it: made by cpack from the
# Windows build into a scratch folder, its members and their line ends
# checked, then unpacked into a fresh folder for each document, where the
# commands of README.txt, and then those of the manual's EXAMPLES
# (nimbrel.txt), run as written through cmd.exe under Wine, in the folder of
# nimbrel.exe as README.txt says.
#
# A command is a line that begins with "> " after its indentation; the lines
# under it at the same indentation, up to a blank line or another command,
# are what it prints, and must be that (carriage returns dropped). Lines of
# PowerShell ("PS> ") are not run: Wine has no PowerShell. The commands of a
# document run one after another in one cmd.exe, from a batch file that
# holds them as written; between them the batch file resets ERRORLEVEL and
# writes a line of its own with the status of the command before. Every
# command must end with status 0, except one that `echo %ERRORLEVEL%`
# follows: that one's status is what the echo prints, which the document
# must show. Nothing may be written on standard error.
#
# README.txt's demo, `nimbrel.exe quillmere admin xxxxxx y *`, prints the
# report that README.md shows for the same run on Linux, byte for byte with
# CR LF line ends, and leaves the backup detail file README.md shows; a
# command of nimbrel.exe that ends with 0 lists a file space (a pattern
# quoted as another shell quotes it names none). README.md's commands for
# cmd.exe are README.txt's. Before
# README.txt's first command, the program started without the stand-in's
# folder on PATH must not find hvnapi.dll (the stand-in shadows nothing).
#
# Usage: zip_readme_test.sh CPACK WINDOWS_BUILD SOURCE_DIR VERSION WINE64 PREFIX
# PREFIX is the Wine prefix whose server the fixture `wine` keeps running.
# Exits with 77 (skipped) where unzip, Wine or the Windows build is missing.
set -u
cpack=$1
windows_build=$2
source=$3
version=$4
wine=$5
WINEPREFIX=$6
export WINEPREFIX

if ! command -v unzip >/dev/null 2>&1; then
    echo "skipped: unzip is not installed (sh scripts/prereqs.sh windows installs it)"
    exit 77
fi
if [ ! -x "$wine" ]; then
    echo "skipped: no Wine at '$wine' (sh scripts/prereqs.sh windows installs it)"
    exit 77
fi
if [ ! -f "$windows_build/CPackConfig.cmake" ] || [ ! -f "$windows_build/bin/nimbrel.exe" ]; then
    echo "skipped: no Windows build in $windows_build (make windows)"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-zip-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# The demo server and nothing else: the stand-in's own settings and Wine's
# extra PATH are cleared, Wine's own complaints kept off standard error.
unset HVNSIM_SERVER HVNSIM_TRACE WINEPATH
WINEDEBUG=-all
export WINEDEBUG

failed=0
# printf, not echo: the commands hold backslashes.
fail() {
    failed=1
    printf 'FAILED: %s\n' "$*"
}

if ! "$cpack" --config "$windows_build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAILED: cpack"
    exit 1
fi
folder=nimbrel-$version-windows-x64
zip=$work/out/$folder.zip
[ -f "$zip" ] || { echo "FAILED: no $folder.zip"; exit 1; }

# One folder, named as the ZIP is, and in it these files.
cat >"$work/members.expected" <<EOF
$folder/LICENSE.txt
$folder/README.txt
$folder/nimbrel.exe
$folder/nimbrel.txt
$folder/standin/
$folder/standin/demo.inv
$folder/standin/hvnapi.dll
$folder/standin/inventory.md
EOF
unzip -Z1 "$zip" | LC_ALL=C sort >"$work/members"
diff -u "$work/members.expected" "$work/members" || fail "the members of the ZIP"

mkdir "$work/look" && (cd "$work/look" && unzip -q "$zip") || fail "unzip"
look=$work/look/$folder

# Every text file has CR LF line ends, the last line's included.
for text in README.txt nimbrel.txt LICENSE.txt standin/inventory.md standin/demo.inv; do
    if [ -n "$(sed -n '/\r$/!{=;q}' "$look/$text")" ] || [ "$(tail -c 2 "$look/$text" | od -An -c | tr -d ' ')" != '\r\n' ]; then
        fail "$text has a line without CR LF"
    fi
done
sed 's/$/\r/' "$source/packaging/windows/README.txt" | cmp -s - "$look/README.txt" ||
    fail "README.txt is not packaging/windows/README.txt with CR LF"
# The manual's Windows text, without the installed Linux system's library,
# folders or quoting.
for linux in LD_LIBRARY_PATH /usr/ libhvnapi.so "'*'"; do
    grep -n -F -- "$linux" "$look/nimbrel.txt" && fail "nimbrel.txt names $linux"
done

# README.md's run of the demo on Linux: its report and backup detail file,
# with the CR LF line ends that README.md's comparison drops.
awk '
    index($0, "../bin/nimbrel quillmere admin xxxxxx y \047*\047)") { run = 1 }
    run && /^<!-- output -->$/ { wanted = 1; next }
    /^<!-- file: build\/demo\/nimbrel_bkup_detail_quillmere.txt -->$/ { wanted = 2; next }
    wanted && /^```/ {
        if (inside) { inside = 0; wanted = 0; run = 0; next }
        inside = 1; target = (wanted == 1 ? "report" : "detail"); next
    }
    inside { print > (dir "/" target ".lf") }
' dir="$work" "$source/README.md"
for part in report detail; do
    if [ ! -s "$work/$part.lf" ]; then
        echo "FAILED: no $part of the demo run in README.md"
        exit 1
    fi
    sed 's/$/\r/' "$work/$part.lf" >"$work/$part.expected"
done

# Z:\ is / under Wine.
windows_path() {
    printf 'Z:%s' "$1" | tr / '\\'
}

# run_document NAME DOCUMENT: the commands of DOCUMENT, run in a fresh
# unpacked folder; the files of the run are left in $work/NAME/.
demo_command='nimbrel.exe quillmere admin xxxxxx y *'
run_document() {
    name=$1
    document=$2
    run=$work/$name
    mkdir -p "$run/unpacked" && (cd "$run/unpacked" && unzip -q "$zip") || {
        fail "unzip for $name"
        return
    }
    # The commands, numbered, and the lines each shows, in expected.N.
    tr -d '\r' <"$document" | awk -v dir="$run" '
        function command_indent(line) { return match(line, /^ +> /) ? RLENGTH - 2 : -1 }
        {
            indent = command_indent($0)
            if (indent >= 0) {
                steps++
                print substr($0, indent + 3) > (dir "/commands")
                shown = dir "/expected." steps
                showing = indent
                next
            }
            if (showing >= 0 && $0 != "" && match($0, /^ +/) && RLENGTH == showing && $0 !~ /^ +PS> /) {
                print substr($0, showing + 1) > shown
                next
            }
            showing = -1
        }
        BEGIN { showing = -1 }
    '
    if [ ! -s "$run/commands" ]; then
        fail "$name has no command"
        return
    fi
    # The batch file, CR LF as cmd.exe reads it; before README.txt's commands,
    # the test's own run without the stand-in on PATH.
    {
        printf '@echo off\r\n'
        if [ "$name" = README.txt ]; then
            printf '%s\r\n' 'nimbrel.exe quillmere admin xxxxxx n * >nul' \
                'echo ==nimbrel-orphan %ERRORLEVEL%=='
        fi
        awk '{
            if ($0 != "echo %ERRORLEVEL%") printf "(call )\r\n"
            printf "%s\r\necho ==nimbrel-step %d %%ERRORLEVEL%%==\r\n", $0, NR
        }' "$run/commands"
    } >"$run/steps.bat"
    (cd "$run/unpacked/$folder" &&
        "$wine" cmd.exe /c "$(windows_path "$run/steps.bat")" >"$run/stdout" 2>"$run/stderr" </dev/null)
    if [ -s "$run/stderr" ]; then
        fail "$name: standard error:"
        sed 's/^/    /' "$run/stderr"
    fi
    # Standard output cut at the status lines: out.N is what command N
    # printed, its status in status.N.
    awk -v dir="$run" '
        BEGIN { step = 1 }
        match($0, /==nimbrel-step [0-9]+ -?[0-9]+==\r$/) {
            split(substr($0, RSTART + 2, RLENGTH - 5), field, " ")
            printf "%s", substr($0, 1, RSTART - 1) > (dir "/out." step)
            close(dir "/out." step)
            print field[3] > (dir "/status." field[2])
            close(dir "/status." field[2])
            step = field[2] + 1
            next
        }
        /^==nimbrel-orphan -?[0-9]+==\r$/ { print > (dir "/orphan"); next }
        { print > (dir "/out." step) }
    ' "$run/stdout"
    if [ "$name" = README.txt ]; then
        orphan=$(tr -d '\r' <"$run/orphan" 2>/dev/null)
        [ "$orphan" = "==nimbrel-orphan -1073741515==" ] ||
            fail "without the stand-in on PATH: '$orphan', not the status of a DLL not found"
    fi
    steps=$(wc -l <"$run/commands")
    step=1
    while [ "$step" -le "$steps" ]; do
        command=$(sed -n "${step}p" "$run/commands")
        next_command=$(sed -n "$((step + 1))p" "$run/commands")
        touch "$run/out.$step"
        if [ ! -f "$run/status.$step" ]; then
            fail "$name, command $step never ended: $command"
            cat "$run/stdout"
            return
        fi
        status=$(cat "$run/status.$step")
        if [ "$command" = "echo %ERRORLEVEL%" ] && [ ! -f "$run/expected.$step" ]; then
            fail "$name, command $step shows no status"
        elif [ "$command" != "echo %ERRORLEVEL%" ] && [ "$next_command" != "echo %ERRORLEVEL%" ] &&
            [ "$status" != 0 ]; then
            fail "$name, command $step ended with $status, not 0: $command"
            sed 's/^/    /' "$run/out.$step"
        fi
        if [ -f "$run/expected.$step" ]; then
            tr -d '\r' <"$run/out.$step" >"$run/actual.$step"
            diff -u "$run/expected.$step" "$run/actual.$step" ||
                fail "$name, command $step printed other lines than shown: $command"
        fi
        # A pattern that cmd.exe passes on with quotes of another shell
        # names no file space, and the run still ends with 0.
        case $command in
        nimbrel.exe*)
            if [ "$status" = 0 ] && ! grep -q '^/[^ ]* *API:' "$run/out.$step"; then
                fail "$name, command $step lists no file space: $command"
            fi
            ;;
        esac
        if [ "$command" = "$demo_command" ]; then
            cmp -s "$work/report.expected" "$run/out.$step" || {
                fail "$name: the demo's report is not Linux's (- Linux, + Windows, CR shown as ^M)"
                diff -u "$work/report.expected" "$run/out.$step" | cat -v
            }
        fi
        step=$((step + 1))
    done
}

run_document README.txt "$look/README.txt"
grep -qxF "$demo_command" "$work/README.txt/commands" || fail "README.txt runs no demo: $demo_command"
# README.md's commands for cmd.exe are README.txt's.
awk '/^```bat/ { inside = 1; next } /^```/ { inside = 0 } inside' "$source/README.md" |
    while IFS= read -r line; do
        grep -qxF -- "$line" "$work/README.txt/commands" ||
            printf 'FAILED: a command for cmd.exe in README.md that README.txt lacks: %s\n' "$line"
    done | grep . && failed=1
detail=$work/README.txt/unpacked/$folder/nimbrel_bkup_detail_quillmere.txt
cmp -s "$work/detail.expected" "$detail" || fail "the demo's backup detail file is not Linux's"
run_document nimbrel.txt "$look/nimbrel.txt"

[ "$failed" -eq 0 ] && echo "the ZIP's README.txt and manual examples run as written"
exit "$failed"
