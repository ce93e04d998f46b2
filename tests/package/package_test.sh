#!/bin/sh
# The Debian packages of `make package`, built from this build folder into a
# scratch folder: their names and the files they hold, then both unpacked
# side by side and the unpacked programs run against the unpacked stand-in.
# Without LD_LIBRARY_PATH the programs must not find the stand-in: its
# private folder shadows nothing. lintian finds no error or warning in
# either package, and the packaged programs carry no run path, while the
# build tree's do. The commands of the packaged README and manual pages'
# EXAMPLES run from the unpacked tree.
#
# Usage: package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION
# Exits with 77 (skipped) when the Debian tools it needs are missing.
set -u
cpack=$1
build=$2
source=$3
version=$4

for tool in dpkg-deb dpkg-shlibdeps file chrpath objcopy lintian readelf; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (sh scripts/prereqs.sh package installs it)"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-package-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
unset HVNSIM_SERVER HVNSIM_TRACE

failed=0
fail() {
    failed=1
    echo "FAILED: $*"
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAILED: cpack"
    exit 1
fi

arch=$(dpkg --print-architecture)
program_deb=$work/out/nimbrel_${version}_$arch.deb
standin_deb=$work/out/nimbrel-standin_${version}_$arch.deb

# The package files, and nothing else beside them.
printf '%s\n' "nimbrel-standin_${version}_$arch.deb" "nimbrel_${version}_$arch.deb" >"$work/expected"
(cd "$work/out" && ls -1 -- *.deb) | LC_ALL=C sort >"$work/actual"
if ! diff -u "$work/expected" "$work/actual"; then
    fail "the package files"
    exit 1
fi

# Mode, owner and path of every member, in the order of the byte values.
members() {
    dpkg-deb -c "$1" | awk '{ print $1, $2, $6 }' | LC_ALL=C sort
}

cat >"$work/nimbrel.list" <<'EOF'
-rw-r--r-- root/root ./etc/nimbrel/fleet.conf
-rw-r--r-- root/root ./lib/systemd/system/nimbrel-fleet.service
-rw-r--r-- root/root ./lib/systemd/system/nimbrel-fleet.timer
-rw-r--r-- root/root ./usr/share/doc/nimbrel/ARCHITECTURE.md.gz
-rw-r--r-- root/root ./usr/share/doc/nimbrel/README.md.gz
-rw-r--r-- root/root ./usr/share/doc/nimbrel/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/nimbrel/copyright
-rw-r--r-- root/root ./usr/share/doc/nimbrel/examples/failing-scan.inv
-rw-r--r-- root/root ./usr/share/doc/nimbrel/examples/fleet-nodes.txt
-rw-r--r-- root/root ./usr/share/doc/nimbrel/examples/fleet.inv
-rw-r--r-- root/root ./usr/share/doc/nimbrel/examples/nimbrel-fleet-alerts.yml
-rw-r--r-- root/root ./usr/share/doc/nimbrel/examples/two-filespaces.inv
-rw-r--r-- root/root ./usr/share/man/man1/nimbrel-fleet.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/nimbrel.1.gz
-rw-r--r-- root/root ./usr/share/lintian/overrides/nimbrel
-rwxr-xr-x root/root ./usr/bin/nimbrel
-rwxr-xr-x root/root ./usr/bin/nimbrel-fleet
drwxr-xr-x root/root ./etc/
drwxr-xr-x root/root ./etc/nimbrel/
drwxr-xr-x root/root ./lib/
drwxr-xr-x root/root ./lib/systemd/
drwxr-xr-x root/root ./lib/systemd/system/
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/nimbrel/
drwxr-xr-x root/root ./usr/share/doc/nimbrel/examples/
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
EOF

cat >"$work/nimbrel-standin.list" <<'EOF'
-rw-r--r-- root/root ./usr/lib/nimbrel-standin/libhvnapi.so.1
-rw-r--r-- root/root ./usr/share/doc/nimbrel-standin/README
-rw-r--r-- root/root ./usr/share/doc/nimbrel-standin/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/nimbrel-standin/copyright
-rw-r--r-- root/root ./usr/share/doc/nimbrel-standin/demo.inv
-rw-r--r-- root/root ./usr/share/doc/nimbrel-standin/inventory.md.gz
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/lib/
drwxr-xr-x root/root ./usr/lib/nimbrel-standin/
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/nimbrel-standin/
EOF

root=$work/root
for package in nimbrel nimbrel-standin; do
    deb=$work/out/${package}_${version}_$arch.deb
    name=$(dpkg-deb -f "$deb" Package)
    [ "$name" = "$package" ] || fail "$deb is the package '$name', not '$package'"
    members "$deb" >"$work/$package.members"
    LC_ALL=C sort "$work/$package.list" >"$work/$package.expected"
    diff -u "$work/$package.expected" "$work/$package.members" || fail "the files of $package"
    dpkg-deb -x "$deb" "$root" || fail "unpacking $package"
done

# What dpkg-shlibdeps found, without the library that no package provides.
depends=$(dpkg-deb -f "$program_deb" Depends)
case "$depends" in
    *libc6*) ;;
    *) fail "nimbrel depends on '$depends', without libc6" ;;
esac
case "$depends" in
    *hvnapi*) fail "nimbrel depends on '$depends', a package for the library" ;;
esac
[ "$(dpkg-deb -f "$program_deb" Suggests)" = nimbrel-standin ] || fail "nimbrel suggests no stand-in"

# The documents are the repository's own, those over 4 KiB and the manual
# pages gzipped, as Debian keeps them.
doc=$root/usr/share/doc
for pair in "examples/fleet.inv nimbrel/examples/fleet.inv" \
    "hvnapi/examples/demo.inv nimbrel-standin/demo.inv" \
    "packaging/README.standin nimbrel-standin/README" \
    "packaging/copyright nimbrel/copyright" "packaging/copyright nimbrel-standin/copyright"; do
    set -- $pair
    cmp "$source/$1" "$doc/$2" || fail "$doc/$2 is not $1"
done
for pair in "README.md nimbrel/README.md.gz" "ARCHITECTURE.md nimbrel/ARCHITECTURE.md.gz" \
    "hvnapi/docs/inventory.md nimbrel-standin/inventory.md.gz" \
    "packaging/changelog nimbrel/changelog.gz" "packaging/changelog nimbrel-standin/changelog.gz" \
    "docs/nimbrel.1 ../man/man1/nimbrel.1.gz" "docs/nimbrel-fleet.1 ../man/man1/nimbrel-fleet.1.gz"; do
    set -- $pair
    gzip -dc "$doc/$2" | cmp - "$source/$1" || fail "$doc/$2 is not $1 gzipped"
done
grep -qxF "License: Apache-2.0" "$doc/nimbrel/copyright" || fail "the copyright file names no licence"

# What the packaged documents say the packages install is there, under the
# name it has there (a document gzipped is named with its .gz): every path
# of the two packages' folders that README.md, the stand-in's README and
# the manual pages name, the files that README.md's table of the packages
# names in a package's folder, and those the stand-in's README finds
# "beside this file".
gzip -dc "$doc/nimbrel/README.md.gz" >"$work/README.md"
for page in nimbrel nimbrel-fleet; do
    gzip -dc "$root/usr/share/man/man1/$page.1.gz" | sed 's/\\-/-/g' >"$work/$page.1"
done
named=$work/named
grep -ohE '(/usr/(bin/nimbrel|lib/nimbrel-standin|share/doc/nimbrel)|/lib/systemd/system/nimbrel[A-Za-z0-9._/-]*|/etc/nimbrel/fleet[.]conf)[A-Za-z0-9._/-]*' \
    "$work/README.md" "$doc/nimbrel-standin/README" "$work/nimbrel.1" "$work/nimbrel-fleet.1" |
    sed 's/[.]$//' >"$named"
awk -F '|' '$2 ~ /^ *`nimbrel(-standin)?` *$/ {
    if (!match($3, /`\/usr\/share\/doc\/[^`]*`/)) next
    folder = substr($3, RSTART + 1, RLENGTH - 2)
    rest = substr($3, RSTART + RLENGTH)
    while (match(rest, /`[^`]*`/)) {
        name = substr(rest, RSTART + 1, RLENGTH - 2)
        rest = substr(rest, RSTART + RLENGTH)
        if (name ~ /[.\/]/) print folder name
    }
}' "$work/README.md" >>"$named"
sed -n 's/^\([A-Za-z0-9._-]*\) beside this file.*/\1/p' "$doc/nimbrel-standin/README" |
    sed 's|^|/usr/share/doc/nimbrel-standin/|' >>"$named"
grep -q 'README.md.gz$' "$named" || fail "README.md's table of the packages names no README.md.gz"
LC_ALL=C sort -u "$named" | while IFS= read -r path; do
    [ -e "$root$path" ] || echo "FAILED: the documents name $path, which the packages do not install"
done | grep . && failed=1

# lintian at its most talkative: an error or a warning fails the test; the
# tags it only notes (I:, P:, X:) are shown. The one override is explained
# in packaging/lintian.md.
lintian -I -E --pedantic "$program_deb" "$standin_deb" >"$work/lintian.log" 2>&1
status=$?
cat "$work/lintian.log"
grep -q '^[EW]: ' "$work/lintian.log" && fail "lintian reports an error or a warning"
[ "$status" -eq 0 ] || fail "lintian ended with $status"

# A packaged program looks for no library beside itself; the build tree's
# find the stand-in in build/lib through $ORIGIN/../lib.
for program in nimbrel nimbrel-fleet; do
    readelf -d "$root/usr/bin/$program" | grep -E 'R(UN)?PATH' &&
        fail "the packaged $program has a run path"
    readelf -d "$build/bin/$program" | grep -qF 'Library runpath: [$ORIGIN/../lib' ||
        fail "the build tree's $program lost its run path"
done
grep -qxF "    LD_LIBRARY_PATH=/usr/lib/nimbrel-standin nimbrel quillmere admin xxxxxx n '*'" \
    "$doc/nimbrel-standin/README" || fail "the stand-in's README does not say how to run"

# The unpacked programs against the unpacked stand-in.
library_dir=$root/usr/lib/nimbrel-standin
banner="  NIMBREL - HVN API utility for finding DES-56 encrypted files"
mkdir "$work/run"
cd "$work/run" || exit 1
LD_LIBRARY_PATH=$library_dir "$root/usr/bin/nimbrel" quillmere admin xxxxxx n '*' \
    >nimbrel.out 2>nimbrel.err
status=$?
[ "$status" -eq 0 ] || fail "nimbrel ended with $status: $(cat nimbrel.err)"
tr -d '\r' <nimbrel.out | grep -qxF "$banner" || fail "nimbrel printed no banner"

printf 'quillmere\n' >nodes.txt
LD_LIBRARY_PATH=$library_dir NIMBREL_PASSWORD=xxxxxx "$root/usr/bin/nimbrel-fleet" \
    -o fleet-out admin '*' nodes.txt >fleet.out 2>fleet.err
status=$?
[ "$status" -eq 0 ] || fail "nimbrel-fleet ended with $status: $(cat fleet.err)"
tr -d '\r' <fleet-out/nimbrel_report_quillmere.txt | grep -qxF "$banner" ||
    fail "nimbrel-fleet wrote no report for quillmere"

# The weekly job under systemd. The settings file is a conffile, so that an
# upgrade never overwrites it, and the maintainer scripts are sound shell.
dpkg-deb -I "$program_deb" conffiles | grep -qxF /etc/nimbrel/fleet.conf ||
    fail "/etc/nimbrel/fleet.conf is not a conffile"
dpkg-deb -e "$program_deb" "$work/control" || fail "the control files"
for script in postinst postrm; do
    sh -n "$work/control/$script" || fail "the $script is not sound shell"
done
[ "$(dpkg-deb -f "$program_deb" Depends | cut -d, -f1)" = adduser ] ||
    fail "nimbrel does not depend on adduser, which its postinst calls"
units=$root/lib/systemd/system
# systemd's own check of the units, the command being the unpacked program
# (systemd-analyze looks for it where the unit names it).
if command -v systemd-analyze >/dev/null 2>&1; then
    mkdir "$work/units"
    sed "s|/usr/bin/nimbrel-fleet|$root/usr/bin/nimbrel-fleet|" "$units/nimbrel-fleet.service" \
        >"$work/units/nimbrel-fleet.service"
    cp "$units/nimbrel-fleet.timer" "$work/units/"
    systemd-analyze verify --man=no "$work/units/nimbrel-fleet.service" \
        "$work/units/nimbrel-fleet.timer" >"$work/verify.log" 2>&1
    status=$?
    [ "$status" -eq 0 ] && [ ! -s "$work/verify.log" ] ||
        fail "systemd-analyze verify ($status): $(cat "$work/verify.log")"
else
    echo "systemd-analyze is not installed: the units are not verified"
fi
# The service's command as systemd runs it, from the unpacked package: the
# shipped settings with an administrator's lines after them, the password
# as the job's credential (%d), its state folder here. ${NAME} is one word,
# $NAME as many as its blanks make.
{
    cat "$root/etc/nimbrel/fleet.conf"
    printf '%s\n' ADMIN_ID=admin "NODE_LIST=$work/run/nodes.txt" \
        "OPTIONS=\"--check --metrics=$work/textfile/nimbrel.prom\"" \
        "LD_LIBRARY_PATH=$library_dir"
} >"$work/fleet.conf"
mkdir -m 700 "$work/credentials" "$work/state" "$work/textfile"
(umask 077 && printf 'xxxxxx\n' >"$work/credentials/password")
command=$(sed -n 's/^ExecStart=//p' "$units/nimbrel-fleet.service" |
    sed -e "s|%d|$work/credentials|g" -e "s|/var/lib/nimbrel-fleet|$work/state|g" \
        -e "s|/usr/bin/nimbrel-fleet|$root/usr/bin/nimbrel-fleet|" -e 's/\${\([A-Z_]*\)}/"${\1}"/g')
(cd "$work/state" && set -a && . "$work/fleet.conf" && set +a && eval "$command") \
    >"$work/job.out" 2>"$work/job.err"
status=$?
success=$(sed -n 's/^SuccessExitStatus=//p' "$units/nimbrel-fleet.service")
case " 0 $success " in
    *" $status "*) ;;
    *) fail "the job ended with $status: $(cat "$work/job.err")" ;;
esac
[ -L "$work/state/runs/latest" ] || fail "the job's run did not complete in its runs root"
grep -qxF "nimbrel_fleet_run_completed 1" "$work/textfile/nimbrel.prom" ||
    fail "the job wrote no metrics"
grep -qxF 'nimbrel_fleet_run_info{admin_id="admin",pattern="*"} 1' "$work/textfile/nimbrel.prom" ||
    fail "the job's metrics are not those of its settings"

# Without LD_LIBRARY_PATH only the system's folders are searched, and the
# stand-in's folder is not one of them. A machine with a libhvnapi.so.1 of
# its own in those folders would be found here instead.
env -u LD_LIBRARY_PATH "$root/usr/bin/nimbrel" quillmere admin xxxxxx n '*' \
    >orphan.out 2>orphan.err
status=$?
[ "$status" -eq 127 ] || fail "nimbrel without LD_LIBRARY_PATH ended with $status, not 127"
grep -qF libhvnapi.so.1 orphan.err || fail "nimbrel without LD_LIBRARY_PATH: $(cat orphan.err)"

# The documents' commands, run from the unpacked packages as they ship. The
# README's from a folder laid out like build/ (bin/ the unpacked programs,
# the stand-in's library named by LD_LIBRARY_PATH) beside the packaged
# examples/; the manual pages' EXAMPLES as written for the installed system,
# their /usr/ being the unpack root, where the programs (without a run path)
# find the stand-in only where a command names it with LD_LIBRARY_PATH.
tree=$work/tree
if ! { mkdir -p "$tree/build" "$tree/source" &&
    ln -s "$root/usr/bin" "$tree/build/bin" &&
    ln -s "$doc/nimbrel/examples" "$tree/source/examples" &&
    gzip -dc "$doc/nimbrel/README.md.gz" >"$tree/README.md"; }; then
    fail "laying out the unpacked tree"
fi
sh "$source/tests/docs/readme_examples_test.sh" "$tree/README.md" "$tree/build" "$tree/source" \
    "$library_dir" || fail "the README's commands from the packages"
for page in nimbrel nimbrel-fleet; do
    sh "$source/tests/docs/man_examples_test.sh" "$root/usr/share/man/man1/$page.1.gz" \
        "$tree/build" "$tree/source" "$root" || fail "the EXAMPLES of $page(1) from the packages"
done

[ "$failed" -eq 0 ] && echo "both packages as expected"
exit "$failed"
