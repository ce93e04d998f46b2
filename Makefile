# The two commands of the README, and the build folders behind them.
#   make demo   builds the program and runs it against the built-in demo server
#   make test   builds and runs every test, then again under AddressSanitizer
#               and UndefinedBehaviorSanitizer
BUILD     ?= build
SAN_BUILD ?= build-asan
JOBS      ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all prereqs build build-sanitized demo test test-plain test-sanitized clean

all: build

prereqs:
	@sh scripts/prereqs.sh

build: prereqs
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-sanitized: prereqs
	cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DNIMBREL_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)

# The demo runs in a folder of its own, where the verbose run leaves its two
# detail files. The stand-in library's own settings are cleared, so that it
# serves its built-in demo server.
demo: build
	mkdir -p $(BUILD)/demo
	cd $(BUILD)/demo && env -u HVNSIM_SERVER -u HVNSIM_TRACE ../bin/nimbrel quillmere admin xxxxxx y '*'

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitized: build-sanitized
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

test: test-plain test-sanitized

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
