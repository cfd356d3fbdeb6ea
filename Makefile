# The two commands a newcomer needs:
#   make run    build the program if needed and start it here
#   make test   build everything (tool, tests, benchmarks) and run every test
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

# The build's own make runs are not worth a line each.
MAKEFLAGS += --no-print-directory
NATIVE_FLAGS = $(if $(VERBOSE),,-- --no-print-directory)

.PHONY: all build program run test bench install deps clean

all: build

deps:
	@bash scripts/install-deps.sh || echo "Continuing: what can be built without those packages is built."

$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) --log-level=WARNING -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) >/dev/null

# The program alone: it needs the standard library only, so a first
# `make run` does not wait for the tool, the tests or the benchmarks.
program: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target niwelak $(NATIVE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) $(NATIVE_FLAGS)

run: program
	@$(BUILD)/bin/niwelak

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bin/*_bench; do echo "== $$b"; $$b; done

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)

# Every fuzz target for a bounded time (FUZZ_SECONDS each, FUZZ_JOBS in
# parallel), built with clang in its own directory.
FUZZ_SECONDS ?= 120
FUZZ_JOBS ?= $(JOBS)
.PHONY: fuzz
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) bash scripts/fuzz-smoke.sh
