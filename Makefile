# The panel's entry points. Every target installs what is missing first.
.PHONY: all deps ui build build-asan build-tsan build-fuzz test bench run demo format clean

JOBS ?= $(shell nproc)
WERROR ?= $(if $(CI),ON,OFF)
CMAKE_COMMON = -G Ninja -DPELTO_WERROR=$(WERROR)

all: build

deps:
	@scripts/install-deps

ui: deps
	@if [ -f ui/package.json ]; then cd ui && npm run build; fi

# The application, the test drivers and the benchmarks, optimised.
build: ui
	cmake -S . -B build $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELTO_BENCH=ON
	cmake --build build -j $(JOBS)

# Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
build-asan: ui
	cmake -S . -B build-asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DPELTO_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)

# The tests where threads meet (the runtime and its blocking pool, the daemon
# client, the command layer and the connection registry) under ThreadSanitizer.
TSAN_TESTS = runtime_tests ipc_client_tests commands_tests database_commands_tests
build-tsan: deps
	cmake -S . -B build-tsan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELTO_TSAN=ON -DPELTO_GUI=OFF
	cmake --build build-tsan -j $(JOBS) --target $(TSAN_TESTS)

# libFuzzer targets, built with clang.
build-fuzz: deps
	cmake -S . -B build-fuzz $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
	  -DPELTO_FUZZ=ON -DPELTO_TESTS=OFF -DPELTO_GUI=OFF -DPELTO_WERROR=OFF
	cmake --build build-fuzz -j $(JOBS)

test: build build-asan build-tsan build-fuzz
	scripts/run-tests

bench: build
	scripts/run-bench

run: build
	./build/pelto-gui

demo: build
	scripts/demo

format:
	git ls-files '*.cc' '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-fuzz
