# Tolvane: the two everyday commands are `make run` and `make test`.
# Each installs the Debian packages it needs that are missing, then configures
# and builds: `make run` those of the Linux program alone, `make test` also
# GoogleTest, the MinGW-w64 cross compilers and Wine.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
DEB_BUILD  ?= build-deb
COVERAGE_BUILD ?= build-coverage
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
	bench-windows windows windows-x86 windows-x64 screenshot screenshot-windows fuzz fuzz-smoke \
	deb test-deb coverage clean

all: build

DEPS = bash scripts/install-deps.sh

# Every package any target needs.
deps:
	@$(DEPS)

# The Linux tree. A first configure by a target that runs no tests leaves
# them out, so that it needs no GoogleTest; `make build` and the tests turn
# them on, and a later configure keeps what the tree has.
CONFIGURE_LINUX = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	$$(test -f $(BUILD)/CMakeCache.txt || echo -DBUILD_TESTING=OFF) $(CMAKE_ARGS)

configure:
	@$(DEPS) linux
	$(CONFIGURE_LINUX)

build:
	@$(DEPS) linux gtest
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(CMAKE_ARGS)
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
	@$(DEPS) wine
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

windows-x86:
	@$(DEPS) mingw gtest
	cmake -S . -B $(WINDOWS_BUILD)/x86 -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-w64-mingw32.cmake $(WINDOWS_CMAKE_ARGS)
	cmake --build $(WINDOWS_BUILD)/x86 -j $(JOBS)

windows-x64:
	@$(DEPS) mingw gtest
	cmake -S . -B $(WINDOWS_BUILD)/x64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake $(WINDOWS_CMAKE_ARGS)
	cmake --build $(WINDOWS_BUILD)/x64 -j $(JOBS)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitized:
	@$(DEPS) linux gtest
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench:
	@$(DEPS) linux bench
	$(CONFIGURE_LINUX)
	cmake --build $(BUILD) -j $(JOBS) --target tolvane_benchmarks
	@bash scripts/bench.sh $(BUILD)

# Both Windows builds' benchmarks under Wine, the program's own 32-bit target
# first: writing IconLib, listing a large folder, and start-up against the
# same window made by plain Win32 calls, each against a baseline measured in
# the same run. A machine that runs no 32-bit code says so and skips x86.
bench-windows: windows-x86 windows-x64
	@$(DEPS) wine
	@bash scripts/windows-bench.sh $(WINDOWS_BUILD)/x86
	@bash scripts/windows-bench.sh $(WINDOWS_BUILD)/x64

screenshot:
	@$(DEPS) linux screenshot
	$(CONFIGURE_LINUX)
	cmake --build $(BUILD) -j $(JOBS) --target tolvane
	@bash scripts/screenshot.sh $(BUILD)

# The Windows build's window under Wine, in Wine's desktop on a virtual display:
# $(WINDOWS_BUILD)/x64/screenshot.png at 100 %, screenshot-125.png, -150.png and
# -200.png at those scales, screenshot-high-contrast.png and screenshot-first-run.png.
screenshot-windows: windows-x64
	@$(DEPS) wine screenshot
	@bash scripts/screenshot-windows.sh $(WINDOWS_BUILD)/x64

fuzz:
	@$(DEPS) fuzz
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The bounded fuzzing run that CI makes.
fuzz-smoke:
	@$(DEPS) fuzz
	@bash scripts/fuzz.sh $(FUZZ_BUILD) 60

# The Debian package, $(DEB_BUILD)/tolvane_<version>_<arch>.deb: a release build
# without the tests, made from a copy of the tree in $(DEB_BUILD)/.
deb:
	@$(DEPS) deb
	@JOBS=$(JOBS) bash scripts/build-deb.sh $(DEB_BUILD)

# The package built afresh, then lintian, the desktop entry and metainfo
# validators, and its file list against tests/deb/expected-files.txt.
test-deb: deb
	@$(DEPS) deb-checks
	@bash scripts/check-deb.sh $(DEB_BUILD)

# What the tests run of the product: the Linux suite and both Windows suites
# built with gcov in $(COVERAGE_BUILD)/{linux,x86,x64} and run, then one line
# per build and each product file's figure; the lines no test runs are listed
# in $(COVERAGE_BUILD)/uncovered-<build>.txt. A report, not a test.
coverage:
	@$(DEPS) linux gtest mingw wine
	@JOBS=$(JOBS) bash scripts/coverage.sh $(COVERAGE_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(DEB_BUILD) $(COVERAGE_BUILD)
