# Tolvane: the two everyday commands are `make run` and `make test`.
# Each installs any missing Debian packages first, then configures and builds.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
DEB_BUILD  ?= build-deb
FUZZ_SECONDS ?= 600
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# The Windows builds, cross-compiled with MinGW-w64: x86 is the program's own
# target, x64 its 64-bit build; the tests of both run here, under Wine. Release builds: the
# debugging information of static MinGW programs makes them 12 MB each and
# slow to link.
WINDOWS_BUILD ?= build-windows
WINDOWS_CMAKE_ARGS ?=

.PHONY: all deps configure build run test test-linux test-windows test-sanitized bench \
	bench-windows windows windows-x86 windows-x64 screenshot screenshot-windows fuzz fuzz-smoke deb test-deb clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program alone: the tests and benchmarks are built by `make test` and
# `make bench`.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target tolvane
	@bash scripts/run.sh $(BUILD)/app/tolvane

# Both systems: the Linux suite, then the Windows ones under Wine.
test: test-linux test-windows

test-linux: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Both Windows suites, the program's own 32-bit target first; a machine whose
# kernel runs no 32-bit code says so and runs the 64-bit one alone.
test-windows: windows
	@bash scripts/windows-test.sh $(WINDOWS_BUILD)/x86 -j $(JOBS)
	@bash scripts/windows-test.sh $(WINDOWS_BUILD)/x64 -j $(JOBS)

# Both programs, and the download that holds them with the README: one
# tolvane-windows.zip of x86/tolvane.exe, x64/tolvane.exe and README.txt.
# Each build has checked that its program imports system DLLs only.
windows: windows-x86 windows-x64
	cmake -E copy $(WINDOWS_BUILD)/x64/README.txt $(WINDOWS_BUILD)/README.txt
	cmake -E rm -f $(WINDOWS_BUILD)/tolvane-windows.zip
	cd $(WINDOWS_BUILD) && cmake -E tar cf tolvane-windows.zip --format=zip \
		x86/tolvane.exe x64/tolvane.exe README.txt

windows-x86: deps
	cmake -S . -B $(WINDOWS_BUILD)/x86 -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-w64-mingw32.cmake $(WINDOWS_CMAKE_ARGS)
	cmake --build $(WINDOWS_BUILD)/x86 -j $(JOBS)

windows-x64: deps
	cmake -S . -B $(WINDOWS_BUILD)/x64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake $(WINDOWS_CMAKE_ARGS)
	cmake --build $(WINDOWS_BUILD)/x64 -j $(JOBS)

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

# Both Windows builds' benchmarks under Wine, the program's own 32-bit target
# first: writing IconLib, listing a large folder, and start-up against the
# same window made by plain Win32 calls, each against a baseline measured in
# the same run. A machine that runs no 32-bit code says so and skips x86.
bench-windows: windows-x86 windows-x64
	@bash scripts/windows-bench.sh $(WINDOWS_BUILD)/x86
	@bash scripts/windows-bench.sh $(WINDOWS_BUILD)/x64

screenshot: build
	@bash scripts/screenshot.sh $(BUILD)

# The Windows build's window under Wine, in Wine's desktop on a virtual display:
# $(WINDOWS_BUILD)/x64/screenshot.png at 100 %, screenshot-125.png, -150.png and
# -200.png at those scales, screenshot-high-contrast.png and screenshot-first-run.png.
screenshot-windows: windows-x64
	@bash scripts/screenshot-windows.sh $(WINDOWS_BUILD)/x64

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
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(DEB_BUILD)
