# Ovalon: the two commands are `make run` and `make test`.
JOBS ?= $(shell nproc)
ASAN_DIR := build/asan
REL_DIR := build/release
FUZZ_DIR := build/fuzz

.PHONY: all run test bench fuzz bootstrap release asan clean

all: release

bootstrap:
	@scripts/bootstrap

$(REL_DIR)/build.ninja: | bootstrap
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DOVALON_TESTS=OFF

$(ASAN_DIR)/build.ninja: | bootstrap
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOVALON_SANITIZE=ON -DOVALON_BENCH=OFF

release: bootstrap $(REL_DIR)/build.ninja
	cmake --build $(REL_DIR) -j $(JOBS)

asan: bootstrap $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR) -j $(JOBS)

# Starts the game: a window when a display is there, otherwise a headless demonstration run.
run: release
	$(REL_DIR)/app/ovalon $(ARGS)

test: asan
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

bench: release
	@for b in $(REL_DIR)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

fuzz: bootstrap
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DOVALON_FUZZ=ON -DOVALON_TESTS=OFF -DOVALON_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	@# New inputs go to a scratch corpus in the build folder; the kept corpus (fuzz/corpus/<name>) only seeds.
	@# Keep the interesting ones with: $(FUZZ_DIR)/fuzz/fuzz_<name> -merge=1 fuzz/corpus/<name> $(FUZZ_DIR)/corpus/<name>
	@for f in $(FUZZ_DIR)/fuzz/fuzz_*; do n=$$(basename $$f | sed 's/^fuzz_//'); echo "== $$f"; \
	  mkdir -p $(FUZZ_DIR)/corpus/$$n; \
	  d=""; if [ -f fuzz/$$n.dict ]; then d="-dict=fuzz/$$n.dict"; fi; \
	  $$f -max_total_time=$${FUZZ_SECONDS:-60} -timeout=10 -rss_limit_mb=2048 $$d \
	    $(FUZZ_DIR)/corpus/$$n fuzz/corpus/$$n || exit 1; done

clean:
	rm -rf build
