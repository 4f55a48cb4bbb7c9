# make run: builds and opens the window (without a display it writes the animation GIF).
# make test: builds and runs every test. Both install the Debian packages they need.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench format clean

all: build

deps:
	@./tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@./$(BUILD)/velmorant

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: build
	@./$(BUILD)/bench/velmorant_bench
	@QT_QPA_PLATFORM=offscreen ./$(BUILD)/bench/velmorant_window_bench

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD)
