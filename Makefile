# Set-up commands: `make run` builds and starts the game, `make test` builds and runs every test
# (and builds and briefly runs every fuzz harness), `make fuzz` runs each fuzz harness for
# FUZZ_SECONDS (at most FUZZ_JOBS at once).
BUILD_DIR ?= build
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 3
FUZZ_JOBS ?= 4
JOBS ?= $(shell nproc)
HEADLESS = SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

.PHONY: all deps configure build run test bench bench-compare assets clean fuzz-build fuzz fuzz-smoke

all: build

deps:
	@tools/install-deps

configure: deps
	@test -f $(BUILD_DIR)/CMakeCache.txt || cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	$(BUILD_DIR)/src/tinderloft

# The fuzz smoke run comes first, so the test run's summary is the last thing printed.
test: build
	$(MAKE) fuzz-smoke
	cd $(BUILD_DIR) && $(HEADLESS) ctest --output-on-failure --parallel $(JOBS) --timeout 300

# The fuzz build: clang with libFuzzer and the sanitizers, in a build folder of its own.
fuzz-build: deps
	@test -f $(FUZZ_DIR)/CMakeCache.txt || cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQM_FUZZ=ON \
	  $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
	cmake --build $(FUZZ_DIR) --parallel $(JOBS) --target fuzzers

fuzz: fuzz-build
	fuzz/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Every harness replays its seeds and regression inputs, then fuzzes for a few seconds.
fuzz-smoke: fuzz-build
	fuzz/run-fuzzers $(FUZZ_DIR) $(FUZZ_SMOKE_SECONDS) $(FUZZ_JOBS)

# Remakes the generated data in assets/ (needs espeak-ng, speex, fonts-dejavu-core; the result is
# committed, so `make run` does not).
assets: configure
	tools/make-assets $(BUILD_DIR)

bench: build
	$(BUILD_DIR)/bench/qm_bench

# The engine against its peers (LOVE, libxml2) on the same work, alternating, medians and ratios.
bench-compare: build
	tools/bench-compare --build $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR)
