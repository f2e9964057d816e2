# make          builds into build/: the API library, the module, the vorn program and the tests
# make run      builds only the API library, the module and vorn, and runs the first example
# make test     builds and runs every suite: the plain pass (build/), then the sanitizer pass
#               (ASan + UBSan, build/asan/); one summary line per pass at the end
# make install  installs vorn, the API library, the module, the host headers, vorn.pc,
#               vorn(1), the desktop entry, the patchers' file type and the icon under PREFIX
#               (default /usr/local), below DESTDIR when given
# make bench    builds in release mode and runs the benchmarks
# make fuzz     runs each fuzz harness over its corpus, then for FUZZ_SECONDS (default 60)
# make fuzz-ci  the same for FUZZ_CI_SECONDS (default 60), FUZZ_JOBS harnesses at once (default
#               one a core), failing on any finding: what CI runs after the tests
# Builds show their progress on one line; the full output is in build/build.log (and
# build/asan/build.log), each test pass's in build/test.log (build/asan/test.log).
JOBS ?= $(shell nproc)
export JOBS
MAKEFLAGS += --no-print-directory
BUILD := build
ASAN := build/asan
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
FUZZ_CI_SECONDS ?= 60
FUZZ_JOBS ?= $(shell nproc)
FUZZ_CONFIG := -DCMAKE_BUILD_TYPE=Debug -DVORN_TESTS=OFF -DVORN_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
BENCH_REPETITIONS ?= 5
CONFIG := -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_CONFIG := -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all setup run test test-plain test-asan install bench fuzz fuzz-ci clean

all: setup
	@scripts/quiet-build build $(BUILD) "$(CONFIG)"

setup:
	@scripts/setup-deps

# An example writes its files where it runs: in a copy in build/run, out of the source tree.
# EXAMPLE picks another: make run EXAMPLE=help/table
EXAMPLE ?= first
run: setup
	@scripts/quiet-build build $(BUILD) "$(CONFIG)" vornapi grafel vorn
	@mkdir -p $(BUILD)/run && cp examples/$(EXAMPLE).vorn $(BUILD)/run/
	@echo "running examples/$(EXAMPLE).vorn in $(BUILD)/run:"
	@cd $(BUILD)/run && ../vorn $(notdir $(EXAMPLE)).vorn

# Both passes run even when the first fails, so that each ends with its summary line.
test: setup
	@rm -f $(BUILD)/test-summary $(ASAN)/test-summary; status=0; \
	$(MAKE) test-plain || status=1; \
	$(MAKE) test-asan || status=1; \
	echo "== summary"; \
	echo "plain pass (build/):          $$(cat $(BUILD)/test-summary 2>/dev/null || echo 'not run: the build failed')"; \
	echo "sanitizer pass (build/asan/): $$(cat $(ASAN)/test-summary 2>/dev/null || echo 'not run: the build failed')"; \
	exit $$status

test-plain: setup
	@echo "== plain pass: build/"
	@scripts/quiet-build "plain pass" $(BUILD) "$(CONFIG)"
	@scripts/run-tests "plain pass" $(BUILD)

test-asan: setup
	@echo "== sanitizer pass (ASan + UBSan): build/asan/"
	@scripts/quiet-build "sanitizer pass" $(ASAN) "$(ASAN_CONFIG)"
	@$(SANITIZER_ENV) scripts/run-tests "sanitizer pass" $(ASAN)

# DESTDIR (from the environment or the command line) is honoured by cmake --install.
install: setup
	@scripts/quiet-build build $(BUILD) "$(CONFIG) -DCMAKE_INSTALL_PREFIX=$(PREFIX)" vornapi grafel vorn vorn_icons
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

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

fuzz: setup
	@scripts/setup-deps --fuzz
	@scripts/quiet-build fuzz build/fuzz "$(FUZZ_CONFIG)"
	@scripts/run-fuzzers build/fuzz $(FUZZ_SECONDS)

# Every harness over its corpus and then fuzzing, as on each change: the harnesses side by side
# where there are cores, about ten minutes in all on two.
fuzz-ci: setup
	@scripts/setup-deps --fuzz
	@scripts/quiet-build fuzz build/fuzz "$(FUZZ_CONFIG)"
	@scripts/run-fuzzers build/fuzz $(FUZZ_CI_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf $(BUILD)
