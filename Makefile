# make        builds into build/: the API library, the module and the vorn program
# make run    runs the first example
# make test   builds and runs every suite, plainly and under ASan + UBSan
# make bench  builds in release mode and runs the benchmarks
# make fuzz   runs each fuzz harness for FUZZ_SECONDS (default 60)
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
BUILD := build
ASAN := build/asan
FUZZ_SECONDS ?= 60
BENCH_REPETITIONS ?= 5

.PHONY: all setup run test test-plain test-asan bench fuzz clean

all: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

setup:
	@scripts/setup-deps

# The example writes a table file beside itself, so it runs from a copy in build/run.
run: all
	@mkdir -p $(BUILD)/run && cp examples/first.vorn $(BUILD)/run/
	@cd $(BUILD)/run && ../vorn first.vorn

test: test-plain test-asan

test-plain: all
	@ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-asan: setup
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN) -j$(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j$(JOBS)

bench: setup
	@scripts/setup-deps --bench
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_BENCH=ON >/dev/null
	@cmake --build build/release -j$(JOBS)
	@mkdir -p build/release/bench-results
	@for b in build/release/bench/bm_*; do \
	  out=build/release/bench-results/$$(basename $$b).json; \
	  $$b --benchmark_repetitions=$(BENCH_REPETITIONS) --benchmark_out=$$out \
	      --benchmark_out_format=json $(BENCH_ARGS) || exit 1; \
	  scripts/bench-ratios $$out || true; \
	done

fuzz:
	@scripts/setup-deps --fuzz
	@cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DVORN_TESTS=OFF -DVORN_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build/fuzz -j$(JOBS)
	@scripts/run-fuzzers build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)
