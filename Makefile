# Two commands matter: `make run` (optionally DIR=/some/folder) and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all run test bench asan clean

all: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

run: all
	./$(BUILD)/zavro $(DIR)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: all
	bench/run.sh $(BUILD)

# The same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer;
# any report aborts the test that made it. Leak checking is off: under tmux it
# holds up the real-terminal tests' programs at exit, and the program keeps its
# line store for its whole run on purpose.
asan:
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAVRO_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-asan
