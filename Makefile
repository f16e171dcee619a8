# Set-up commands: `make run` builds and starts the game, `make test` builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
HEADLESS = SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

.PHONY: all deps configure build run test bench bench-compare clean

all: build

deps:
	@tools/install-deps

configure: deps
	@test -f $(BUILD_DIR)/CMakeCache.txt || cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	$(BUILD_DIR)/src/tinderloft

test: build
	cd $(BUILD_DIR) && $(HEADLESS) ctest --output-on-failure --parallel $(JOBS) --timeout 300

bench: build
	$(BUILD_DIR)/bench/qm_bench

# The engine against its peers (LOVE, libxml2) on the same work, alternating, medians and ratios.
bench-compare: build
	tools/bench-compare --build $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
