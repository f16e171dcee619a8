# Set-up commands: `make run` builds and starts the game, `make test` builds and runs every test
# (and builds and briefly runs every fuzz harness), `make test-sanitize` runs every test again in
# a build with AddressSanitizer and UndefinedBehaviorSanitizer, `make fuzz` runs each fuzz
# harness for FUZZ_SECONDS (at most FUZZ_JOBS at once).
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 3
FUZZ_JOBS ?= 4
JOBS ?= $(shell nproc)
HEADLESS = SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
CCACHE_LAUNCHER = $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Optimised a little, so the instrumented suite stays quick; asserts as in the normal build.
SANITIZE_FLAGS = -O1 -g -DNDEBUG

.PHONY: all deps configure build install run test test-sanitize bench bench-compare assets clean fuzz-build fuzz \
	fuzz-smoke

all: build

deps:
	@tools/install-deps

configure: deps
	@test -f $(BUILD_DIR)/CMakeCache.txt || cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

# Installs the game under PREFIX (default /usr/local), staged under DESTDIR when that is set.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

run: build
	$(BUILD_DIR)/src/tinderloft

# The fuzz smoke run comes first, so the test run's summary is the last thing printed.
test: build
	$(MAKE) fuzz-smoke
	cd $(BUILD_DIR) && $(HEADLESS) ctest --output-on-failure --parallel $(JOBS) --timeout 300

# The whole suite and the play-through under AddressSanitizer (leaks checked in the programs
# without a GL context) and UndefinedBehaviorSanitizer, in a build folder of its own. The tools
# that run during the build are instrumented too, without leak checking.
test-sanitize: deps
	@test -f $(SANITIZE_DIR)/CMakeCache.txt || cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(SANITIZE_FLAGS)" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(SANITIZE_FLAGS)" \
	  -DQM_SANITIZE=ON $(CCACHE_LAUNCHER)
	ASAN_OPTIONS=detect_leaks=0 cmake --build $(SANITIZE_DIR) --parallel $(JOBS)
	cd $(SANITIZE_DIR) && $(HEADLESS) ctest --output-on-failure --parallel $(JOBS) --timeout 900

# The fuzz build: clang with libFuzzer and the sanitizers, in a build folder of its own.
fuzz-build: deps
	@test -f $(FUZZ_DIR)/CMakeCache.txt || cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQM_FUZZ=ON $(CCACHE_LAUNCHER)
	cmake --build $(FUZZ_DIR) --parallel $(JOBS) --target fuzzers

fuzz: fuzz-build
	fuzz/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Every harness replays its seeds and regression inputs, then fuzzes for a few seconds.
fuzz-smoke: fuzz-build
	fuzz/run-fuzzers $(FUZZ_DIR) $(FUZZ_SMOKE_SECONDS) $(FUZZ_JOBS)

# Remakes the generated data in assets/ (needs fonts-dejavu-core, fluidsynth, fluid-soundfont-gm,
# vorbis-tools, sox, festival, festvox-us-slt-hts, flite and speex; the result is committed, so
# `make run` does not).
assets: configure
	tools/make-assets $(BUILD_DIR)

bench: build
	$(BUILD_DIR)/bench/qm_bench

# The engine against its peers (LOVE, libxml2) on the same work, alternating, medians and ratios.
bench-compare: build
	tools/bench-compare --build $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
