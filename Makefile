# The two commands of the README: `make play` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
BUILD ?= build

.PHONY: all deps play test bench fuzz clean web serve web-test

all: test

deps:
	@tools/install-deps.sh

$(BUILD)/test/CMakeCache.txt:
	cmake -S . -B $(BUILD)/test -DCMAKE_BUILD_TYPE=Debug -DCREASE_SANITIZE=ON

# Every test: the native suites under the sanitizers, then the browser build (shipped and test
# builds) and its tests in headless Chromium.
test: deps $(BUILD)/test/CMakeCache.txt
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS)
	CREASE_WEB_HOST=$(BUILD)/test tools/web/build.sh
	CREASE_WEB_HOST=$(BUILD)/test web/tests/run.sh

$(BUILD)/release/CMakeCache.txt:
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DCREASE_TESTS=OFF

play: deps $(BUILD)/release/CMakeCache.txt
	cmake --build $(BUILD)/release -j $(JOBS) --target crease
	$(BUILD)/release/src/platform/crease $(PLAY_ARGS)

$(BUILD)/bench/CMakeCache.txt:
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DCREASE_TESTS=OFF -DCREASE_BENCH=ON

bench: deps $(BUILD)/bench/CMakeCache.txt
	cmake --build $(BUILD)/bench -j $(JOBS)
	@for b in $(BUILD)/bench/bench/crease_bench_*; do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; done

FUZZ_SECONDS ?= 600
# A target's own libFuzzer flags, if any, are in fuzz/NAME.flags.
$(BUILD)/fuzz/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCREASE_TESTS=OFF -DCREASE_FUZZ=ON

fuzz: deps $(BUILD)/fuzz/CMakeCache.txt
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	@for f in $(BUILD)/fuzz/fuzz/crease_fuzz_*; do echo "== $$f"; n=$$(basename $$f); mkdir -p $(BUILD)/fuzz/corpus/$$n; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -timeout=5 $$(cat fuzz/$${n#crease_fuzz_}.flags 2>/dev/null) -artifact_prefix=$(BUILD)/fuzz/ $(BUILD)/fuzz/corpus/$$n fuzz/corpus/$${n#crease_fuzz_} || exit 1; done

# The browser build (build-web/), a local server for it, and its tests in headless Chromium.
web: deps
	tools/web/build.sh

serve: web
	tools/web/serve.sh

web-test: deps
	web/tests/run.sh

clean:
	rm -rf $(BUILD)
