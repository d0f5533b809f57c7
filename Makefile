# Two everyday commands: `make run` starts Tarnwick, `make test` runs the whole test suite.
# `make install` installs it under PREFIX (DESTDIR is honoured), `make package` builds its
# Debian package in $(BUILD_DIR)/package.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test install package bench sanitize clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/Tarnwick

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

package: build
	@cmake --build $(BUILD_DIR) --target package

bench: build
	@set -e; for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of its own.
sanitize:
	@$(MAKE) test BUILD_DIR=build-asan CMAKE_FLAGS="-DTARNWICK_SANITIZE=ON -DTARNWICK_BENCH=OFF"

clean:
	rm -rf $(BUILD_DIR) build-asan
