# ZELTRAN. `make run` plays, `make test` runs every test; both install what is missing first.
PACKAGES := g++ make cmake pkg-config libncurses-dev libsdl2-dev libgtest-dev libbenchmark-dev \
            tmux faketime clang libclang-rt-dev man-db zlib1g-dev libpng-dev console-data \
            xvfb xdotool x11-apps imagemagick ncurses-term
JOBS := $(shell nproc 2>/dev/null || echo 2)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build run test test-build bench fuzz clean install

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZELTRAN_TESTS=OFF -DZELTRAN_BENCH=OFF
	cmake --build build -j $(JOBS)

run: build
	./build/zeltran

# The tests run on a build with AddressSanitizer and UndefinedBehaviorSanitizer.
test-build: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DZELTRAN_SANITIZE=ON -DZELTRAN_BENCH=OFF
	cmake --build build-test -j $(JOBS)

test: test-build fuzz
	cd build-test && ctest --output-on-failure -j $(JOBS)

# The key decoder under libFuzzer, for a bounded number of runs, from the seeds in
# tests/fuzz/corpus (what it finds goes to build-fuzz/corpus).
fuzz: deps
	mkdir -p build-fuzz/corpus
	clang++ -std=c++20 -g -O1 -Isrc -fsanitize=fuzzer,address,undefined \
	  src/host/key_decoder.cpp src/host/cp437.cpp tests/fuzz/fuzz_key_decoder.cpp -o build-fuzz/fuzz_key_decoder
	./build-fuzz/fuzz_key_decoder -runs=300000 -max_len=128 -seed=1 build-fuzz/corpus tests/fuzz/corpus

# Benchmarks on a Release build of their own (with the test programs some of them drive).
bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZELTRAN_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	for b in build-bench/bench/*; do [ -x "$$b" ] && [ -f "$$b" ] && "$$b"; done

# The game as a static web page, built with Emscripten; serve-web shows it on this machine.
EMSDK_ENV := NODE_PATH=/usr/share/nodejs
.PHONY: web serve-web
web: deps
	$(EMSDK_ENV) emcmake cmake -S src/host/browser -B build-web -DCMAKE_BUILD_TYPE=Release
	$(EMSDK_ENV) cmake --build build-web -j $(JOBS)

serve-web: web
	@echo "Open http://127.0.0.1:8000/ (Ctrl+C stops the server)"
	python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web

install: build
	cmake --install build

clean:
	rm -rf build build-test build-fuzz build-bench
