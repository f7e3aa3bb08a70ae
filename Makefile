# Tolvane: the two everyday commands are `make run` and `make test`.
# Each installs any missing Debian packages first, then configures and builds.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
DEB_BUILD  ?= build-deb
FUZZ_SECONDS ?= 600
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test test-sanitized bench screenshot fuzz fuzz-smoke deb test-deb clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)/app/tolvane

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitized: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target tolvane_benchmarks
	@bash scripts/bench.sh $(BUILD)

screenshot: build
	@bash scripts/screenshot.sh $(BUILD)

fuzz: deps
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The bounded fuzzing run that CI makes.
fuzz-smoke: deps
	@bash scripts/fuzz.sh $(FUZZ_BUILD) 60

# The Debian package, $(DEB_BUILD)/tolvane_<version>_<arch>.deb: a release build
# without the tests, made from a copy of the tree in $(DEB_BUILD)/.
deb:
	@bash scripts/install-deps.sh --packaging
	@JOBS=$(JOBS) bash scripts/build-deb.sh $(DEB_BUILD)

# The package built afresh, then lintian, the desktop entry and metainfo
# validators, and its file list against tests/deb/expected-files.txt.
test-deb: deb
	@bash scripts/check-deb.sh $(DEB_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
