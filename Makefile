# The two commands of the README, and the build folders behind them.
#   make demo   builds the program and runs it against the built-in demo server
#   make test   builds and runs every test, then again under AddressSanitizer
#               and UndefinedBehaviorSanitizer
BUILD     ?= build
SAN_BUILD ?= build-asan
JOBS      ?= $(shell nproc)
CMAKE_GEN := -G Ninja

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := fuzz_arguments fuzz_file_space_reply fuzz_backup_reply fuzz_archive_reply

.PHONY: all prereqs configure build build-program build-sanitized demo test test-plain test-sanitized package fuzz lint clean

all: build

prereqs:
	@sh scripts/prereqs.sh

configure: prereqs
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The programs and the stand-in library only: what the demo needs, built first.
build-program: configure
	cmake --build $(BUILD) -j $(JOBS) --target nimbrel nimbrel-fleet hvnapi

build-sanitized: prereqs
	cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DNIMBREL_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)

# The demo runs in a folder of its own, where the verbose run leaves its two
# detail files. The stand-in library's own settings are cleared, so that it
# serves its built-in demo server.
demo: build-program
	mkdir -p $(BUILD)/demo
	cd $(BUILD)/demo && env -u HVNSIM_SERVER -u HVNSIM_TRACE ../bin/nimbrel quillmere admin xxxxxx y '*'

# The package test is skipped without the Debian tools; as root they are
# installed, and elsewhere their absence does not stop the other tests.
test-plain: build
	-@sh scripts/prereqs.sh package
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitized: build-sanitized
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

test: test-plain test-sanitized

# The Debian packages "nimbrel" (the programs, their manual pages and
# documents) and "nimbrel-standin" (the stand-in library in a folder of its
# own), put in $(BUILD)/packages/; packaging/CMakeLists.txt says what goes in.
package: build
	@sh scripts/prereqs.sh package
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/packages
	@ls -l $(BUILD)/packages/*.deb

# The benchmark (bench/): nimbrel against the floor, the least that any
# program doing its job could spend on this machine. BENCH_MAX_N=100000 makes
# a quick run; BENCH_RUNS, BENCH_CALLGRIND_N and BENCH_DIR are the others.
# Then the fleet: nimbrel-fleet at 1 to 8 jobs against a loop of nimbrel over
# BENCH_FLEET_NODES small nodes (default 200; 0 leaves it out).
# Without valgrind the instruction counts are left out.
.PHONY: bench
bench: build
	-@sh scripts/prereqs.sh valgrind
	$(BUILD)/bin/nimbrel_bench

# Each fuzz target runs for FUZZ_SECONDS on a working copy of its corpus; an
# input worth keeping is copied into fuzz/corpus/ by hand.
fuzz:
	@sh scripts/prereqs.sh clang fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DNIMBREL_FUZZ=ON -DNIMBREL_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@for target in $(FUZZ_TARGETS); do \
	    corpus=$(FUZZ_BUILD)/corpus/$${target#fuzz_}; mkdir -p $$corpus; \
	    cp fuzz/corpus/$${target#fuzz_}/* $$corpus/; \
	    echo "== $$target for $(FUZZ_SECONDS) s"; \
	    $(FUZZ_BUILD)/bin/$$target -max_total_time=$(FUZZ_SECONDS) -timeout=20 -print_final_stats=1 \
	        -artifact_prefix=$(FUZZ_BUILD)/ $$corpus || exit 1; \
	done

# Static analysis over the program and the stand-in library, the format check,
# the direction of the includes between the folders of src/, and the manual
# page, which must format without a single groff warning.
LINT_SOURCES = $(shell git ls-files 'src/*.cpp' 'hvnapi/src/*.cc' | grep -v _test)
lint: build
	@sh scripts/prereqs.sh lint
	clang-tidy -p $(BUILD) --quiet $(LINT_SOURCES)
	cppcheck --enable=warning,performance,portability --error-exitcode=1 --inline-suppr \
	    --std=c++20 --language=c++ -q -Isrc -Ihvnapi/include -Ihvnapi/src \
	    --suppress=missingIncludeSystem $(LINT_SOURCES)
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.cc' '*.h' '*.c')
	sh scripts/check_layers.sh
	! groff -ww -man -Tutf8 docs/nimbrel.1 2>&1 >/dev/null | grep .
	! groff -ww -man -Tutf8 docs/nimbrel-fleet.1 2>&1 >/dev/null | grep .

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
