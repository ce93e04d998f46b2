# The commands of the README and of docs/building.md, and the build folders
# behind them.
#   make demo   builds nimbrel and the stand-in library and runs nimbrel
#               against the built-in demo server; it needs no test framework
#   make programs  builds both programs (nimbrel-fleet too), without tests
#   make test   builds and runs every test, then again under AddressSanitizer
#               and UndefinedBehaviorSanitizer
# Each build's settings are a preset of CMakePresets.json, which the rules
# below only name: default (build/), demo (build/ without the tests, each
# library compiled as a few large units, which builds it in half the time),
# sanitized (build-asan/), fuzz (build-fuzz/) and windows (build-win/, the
# cross-build for 64-bit Windows whose nimbrel.exe the plain tests also run
# under Wine). For one build without make,
# `cmake --workflow --preset default` configures, builds and tests build/.
BUILD      := build
SAN_BUILD  := build-asan
FUZZ_BUILD := build-fuzz
WIN_BUILD  := build-win
JOBS       ?= $(shell nproc)

FUZZ_SECONDS ?= 60
FUZZ_TARGETS := fuzz_arguments fuzz_file_space_reply fuzz_backup_reply fuzz_archive_reply

.PHONY: all prereqs prereqs-tests configure configure-program build build-demo programs build-sanitized \
        demo test test-plain test-sanitized package fuzz lint clean windows windows-zip

all: build

# The compiler, CMake and Ninja; GoogleTest as well for the builds with tests.
prereqs:
	@sh scripts/prereqs.sh

prereqs-tests:
	@sh scripts/prereqs.sh tests

configure: prereqs-tests
	cmake --preset default

# build/ as it is; where it has not been configured yet, configured without
# the tests, which is all the demo, the package, the benchmark and lint need.
# `make test` switches the tests on in the same folder, and they stay on, so
# either command can come first.
configure-program: prereqs
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then echo cmake --preset demo; cmake --preset demo; fi

build: configure
	cmake --build --preset default -j $(JOBS)

# nimbrel and the stand-in library only: what the demo runs.
build-demo: configure-program
	cmake --build --preset demo -j $(JOBS)

# Both programs and the stand-in library, without the tests.
programs: configure-program
	cmake --build --preset program -j $(JOBS)

build-sanitized: prereqs-tests
	cmake --preset sanitized
	cmake --build --preset sanitized -j $(JOBS)

# The demo runs in a folder of its own, where the verbose run leaves its two
# detail files. The stand-in library's own settings are cleared, so that it
# serves its built-in demo server.
demo: build-demo
	mkdir -p $(BUILD)/demo
	cd $(BUILD)/demo && env -u HVNSIM_SERVER -u HVNSIM_TRACE ../bin/nimbrel quillmere admin xxxxxx y '*'

# nimbrel.exe and hvnapi.dll for 64-bit Windows, cross-built with mingw-w64
# into $(WIN_BUILD)/ (bin/nimbrel.exe, standin/hvnapi.dll); Wine, which the
# tests run it under, comes with the cross-compiler.
windows:
	@sh scripts/prereqs.sh windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

# The ZIP for Windows users, in $(WIN_BUILD)/packages/.
windows-zip: windows
	cpack --config $(WIN_BUILD)/CPackConfig.cmake -B $(WIN_BUILD)/packages
	@ls -l $(WIN_BUILD)/packages/*.zip

# The package test is skipped without the Debian tools; as root they are
# installed, and elsewhere their absence does not stop the other tests. The
# Windows build comes first: the plain tests run its nimbrel.exe as well.
test-plain: windows build
	-@sh scripts/prereqs.sh package
	ctest --preset default -j $(JOBS)

test-sanitized: build-sanitized
	ctest --preset sanitized -j $(JOBS)

test: test-plain test-sanitized

# The Debian packages "nimbrel" (the programs, their manual pages and
# documents) and "nimbrel-standin" (the stand-in library in a folder of its
# own), put in $(BUILD)/packages/; packaging/CMakeLists.txt says what goes in.
# Only what the packages hold is built (the build preset package).
package: configure-program
	@sh scripts/prereqs.sh package
	cmake --build --preset package -j $(JOBS)
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/packages
	@ls -l $(BUILD)/packages/*.deb

# The benchmark (bench/): nimbrel against the floor, the least that any
# program doing its job could spend on this machine. BENCH_MAX_N=100000 makes
# a quick run; BENCH_RUNS, BENCH_CALLGRIND_N and BENCH_DIR are the others.
# Then the fleet: nimbrel-fleet at 1 to 8 jobs against a loop of nimbrel over
# BENCH_FLEET_NODES small nodes (default 200; 0 leaves it out), and at 1, 4,
# 16 and 32 jobs over 64 nodes whose every call waits BENCH_SLOW_US
# microseconds (default 1000; 0 leaves it out).
# Without valgrind the instruction counts are left out.
.PHONY: bench
bench: configure-program
	-@sh scripts/prereqs.sh valgrind
	cmake --build --preset bench -j $(JOBS)
	$(BUILD)/bin/nimbrel_bench

# Each fuzz target runs for FUZZ_SECONDS on a working copy of its corpus; an
# input worth keeping is copied into fuzz/corpus/ by hand.
fuzz:
	@sh scripts/prereqs.sh clang fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@for target in $(FUZZ_TARGETS); do \
	    corpus=$(FUZZ_BUILD)/corpus/$${target#fuzz_}; mkdir -p $$corpus; \
	    cp fuzz/corpus/$${target#fuzz_}/* $$corpus/; \
	    echo "== $$target for $(FUZZ_SECONDS) s"; \
	    $(FUZZ_BUILD)/bin/$$target -max_total_time=$(FUZZ_SECONDS) -timeout=20 -print_final_stats=1 \
	        -artifact_prefix=$(FUZZ_BUILD)/ $$corpus || exit 1; \
	done

# Static analysis over the program and the stand-in library, the format check,
# the direction of the includes between the folders of src/, and the manual
# pages, which must format without a single groff warning (nimbrel.1 also as
# the Windows text of the ZIP). clang-tidy reads
# the compile commands of build/, which configuring writes; nothing is built.
# The Windows side of system/ and of the stand-in is not in build/'s compile
# commands (its headers are mingw-w64's): cppcheck reads it, clang-tidy not.
LINT_SOURCES = $(shell git ls-files 'src/*.cpp' 'hvnapi/src/*.cc' | grep -v _test)
TIDY_SOURCES = $(filter-out %_win32.cpp %_win32.cc,$(LINT_SOURCES))
# clang-tidy reads each source file's command from the build: a build
# configured by the demo compiles its files in a few large units instead,
# so lint turns that off first.
lint: configure-program
	@sh scripts/prereqs.sh lint
	cmake -DCMAKE_UNITY_BUILD=OFF $(BUILD) >/dev/null
	clang-tidy -p $(BUILD) --quiet $(TIDY_SOURCES)
	cppcheck --enable=warning,performance,portability --error-exitcode=1 --inline-suppr \
	    --std=c++20 --language=c++ -q -Isrc -Ihvnapi/include -Ihvnapi/src \
	    --suppress=missingIncludeSystem $(LINT_SOURCES)
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.cc' '*.h' '*.c')
	sh scripts/check_layers.sh
	! groff -ww -man -Tutf8 docs/nimbrel.1 2>&1 >/dev/null | grep .
	! groff -ww -man -Tutf8 -rwindows=1 docs/nimbrel.1 2>&1 >/dev/null | grep .
	! groff -ww -man -Tutf8 docs/nimbrel-fleet.1 2>&1 >/dev/null | grep .

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD)
