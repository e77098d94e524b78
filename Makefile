# Front door to the CMake build. `make run` starts the program, `make test` runs every test.
JOBS  ?= $(shell nproc)
BUILD ?= build
GEN   := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
CMAKE_FLAGS ?=

.PHONY: deps build run test host-tools asan tsan clean

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/program/SelvaneCX

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

# The sanitizer builds run the resource compiler of the plain build rather than building their own.
HOST_RC := $(abspath $(BUILD))/resources/compiler/resource-compiler
host-tools: deps
	cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target resource-compiler

# AddressSanitizer and UndefinedBehaviorSanitizer over the whole suite.
asan: host-tools
	cmake -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DSELVANECX_SANITIZE=address,undefined \
	      -DSELVANECX_BENCH=OFF -DSELVANECX_RESOURCE_COMPILER=$(HOST_RC) $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) --timeout 600

# ThreadSanitizer over the concurrency tests.
tsan: host-tools
	cmake -S . -B build-tsan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DSELVANECX_SANITIZE=thread \
	      -DSELVANECX_TSAN_ONLY=ON -DSELVANECX_BENCH=OFF -DSELVANECX_RESOURCE_COMPILER=$(HOST_RC) $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS)
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf build build-asan build-tsan
