# Set-up commands: `make run` builds and starts the game, `make test` builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
HEADLESS = SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

.PHONY: all deps configure build run test bench assets clean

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

# Remakes the generated data in assets/ (needs espeak-ng, speex, fonts-dejavu-core; the result is
# committed, so `make run` does not).
assets: configure
	tools/make-assets $(BUILD_DIR)

bench: build
	$(BUILD_DIR)/bench/qm_bench

clean:
	rm -rf $(BUILD_DIR)
