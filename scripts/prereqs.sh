#!/bin/sh
# Checks that the tools the build needs are on this machine. As root it
# installs what is missing from Debian's packages; otherwise it names them.
set -eu

missing=""
wanted=""
need() {  # need PACKAGE TEST...
    package=$1
    shift
    if ! "$@" >/dev/null 2>&1; then
        missing="$missing $package"
    fi
}
# A package that only some tests use: installed as root with the rest,
# otherwise named, and those tests are skipped without it.
want() {  # want PACKAGE TEST...
    package=$1
    shift
    if ! "$@" >/dev/null 2>&1; then
        wanted="$wanted $package"
    fi
}

# The compiler, CMake and Ninja are all a build needs; each argument names
# what one more task needs: GoogleTest only for the tests.
need g++ command -v g++
need cmake command -v cmake
need ninja-build command -v ninja
for extra in "$@"; do
    case "$extra" in
        tests)
            need libgtest-dev test -f /usr/include/gtest/gtest.h
            # The library sits in the multiarch folder of whatever machine this is.
            need libgtest-dev sh -c 'for f in /usr/lib/libgtest.a /usr/lib/*/libgtest.a; do [ -f "$f" ] && exit 0; done; exit 1'
            # The fleet's JSON document is read back with Python's parser;
            # the manual's recipe for the TSV summaries is tried with pandas
            # (Debian's, for the system's python3).
            need python3 command -v python3
            want python3-pandas sh -c 'for python in python3 /usr/bin/python3; do "$python" -c "import pandas" && exit 0; done; exit 1'
            # The fleet's pages are opened in Debian's Chromium, headless,
            # through its driver and Selenium.
            want chromium command -v chromium
            want chromium-driver command -v chromedriver
            want python3-selenium sh -c 'for python in python3 /usr/bin/python3; do "$python" -c "import selenium" && exit 0; done; exit 1'
            # The fleet's metrics are checked with Prometheus' promtool and
            # served by node_exporter's textfile collector.
            want prometheus command -v promtool
            want prometheus-node-exporter test -x /usr/bin/prometheus-node-exporter
            ;;
        clang) need clang-14 command -v clang++ ;;
        fuzz) need libclang-rt-14-dev sh -c 'ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a' ;;
        lint) need clang-tidy command -v clang-tidy; need cppcheck command -v cppcheck; need clang-format command -v clang-format; need groff-base command -v groff ;;
        valgrind) need valgrind command -v valgrind ;;
        # The cross-compiler for 64-bit Windows (POSIX threads, whose C++
        # runtime links statically) and Wine, which runs its tests here;
        # unzip unpacks the ZIP for its test.
        windows)
            need g++-mingw-w64-x86-64-posix command -v x86_64-w64-mingw32-g++-posix
            need wine64 test -x /usr/lib/wine/wine64
            need unzip command -v unzip
            ;;
        package)
            need dpkg command -v dpkg-deb; need dpkg-dev command -v dpkg-shlibdeps; need file command -v file
            # chrpath takes the run path out of the packaged programs; the
            # package test checks both packages with lintian.
            need chrpath command -v chrpath; need binutils command -v objcopy; need lintian command -v lintian
            # systemd-analyze checks the weekly job's service and timer.
            need systemd command -v systemd-analyze
            ;;
    esac
done
if [ -n "$wanted" ] && { [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null 2>&1; }; then
    echo "Not installed, the tests that use them are skipped:$wanted" >&2
    wanted=""
fi
missing=$(printf '%s\n' $missing $wanted | sort -u | tr '\n' ' ')

if [ -z "${missing# }" ]; then
    exit 0
fi
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing missing packages: $missing"
    apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
else
    echo "Missing packages: $missing" >&2
    echo "Install them with: sudo apt-get install $missing" >&2
    exit 1
fi
