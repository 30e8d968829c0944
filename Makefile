# ZELTRAN. `make run` plays, `make test` runs every test; both install the Debian packages
# they need first (the game's alone for `make run` and `make build`).

# What builds and runs the game; the graphical window reads its PC font from console-data.
RUNTIME_PACKAGES := g++ make cmake pkg-config libncurses-dev libsdl2-dev zlib1g-dev libpng-dev \
                    console-data
# What the tests need besides.
TEST_PACKAGES := libgtest-dev libbenchmark-dev tmux faketime clang libclang-rt-dev man-db \
                 ncurses-term xvfb xdotool xterm x11-apps imagemagick fonts-dejavu-core \
                 libx11-dev libxtst-dev libvterm-dev mlterm stterm kitty alacritty xfce4-terminal emscripten chromium nodejs npm python3 lintian \
                 appstream desktop-file-utils xauth openbox
# What builds the Debian package besides the game's (dpkg-shlibdeps, and file for CPack).
DEB_PACKAGES := dpkg-dev file

PREFIX ?= /usr/local
JOBS := $(shell nproc 2>/dev/null || echo 2)
SHELL := /bin/bash
# This clone, so that `make -f CLONE/Makefile uninstall` works from anywhere.
HERE := $(dir $(abspath $(lastword $(MAKEFILE_LIST))))
MAKEFLAGS += --no-print-directory
NEED := sh tools/need-packages
# CMake's Makefiles without their per-rule progress: compiler messages only.
QUIET := -DCMAKE_RULE_MESSAGES=OFF -DCMAKE_TARGET_MESSAGES=OFF

.PHONY: all deps test-deps build run test test-build bench fuzz deb install uninstall clean web serve-web

all: build

deps:
	@$(NEED) "the game" $(RUNTIME_PACKAGES)

test-deps:
	@$(NEED) "the tests" $(RUNTIME_PACKAGES) $(TEST_PACKAGES)

# Configured once; the build step reconfigures by itself when a CMakeLists.txt changes.
build/CMakeCache.txt:
	@echo "Configuring and building the game in build/"
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZELTRAN_TESTS=OFF $(QUIET) > /dev/null

build: deps build/CMakeCache.txt
	@cmake --build build -j $(JOBS)

run: build
	@./build/zeltran

# The tests run on a Clang build with AddressSanitizer and UndefinedBehaviorSanitizer (Clang
# for libFuzzer). A tree configured otherwise is made anew.
build-test/.zeltran-test-tree:
	@echo "Configuring and building the tests in build-test/"
	@rm -rf build-test
	@CXX=clang++ cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DZELTRAN_SANITIZE=ON $(QUIET) > /dev/null
	@touch $@

test-build: test-deps build-test/.zeltran-test-tree
	@cmake --build build-test -j $(JOBS)

# One line per test program, the failures in full, and ctest's summary.
test: test-build
	@echo "Running the test programs in build-test/, $(JOBS) at a time"
	@cd build-test && set -o pipefail && \
	  ctest --output-on-failure -j $(JOBS) | sed -u -e '/^Test project /{N;d}' -e '/^ *Start \+[0-9]\+: /d'

# The key decoder under libFuzzer alone.
fuzz: test-build
	@cd build-test && ctest --output-on-failure -R '^fuzz\.'

# Benchmarks on a Release build of their own (with the test programs some of them drive), a
# tree per compiler: build-bench/ with g++ (make's default), build-bench-clang++/ with
# CXX=clang++. Every benchmark runs; any that fails is named and fails the whole.
BENCH_TREE := build-bench$(if $(filter g++,$(notdir $(CXX))),,-$(notdir $(CXX)))
bench: test-deps
	@[ -f $(BENCH_TREE)/CMakeCache.txt ] || \
	  CXX=$(CXX) cmake -S . -B $(BENCH_TREE) -DCMAKE_BUILD_TYPE=Release -DZELTRAN_BENCH=ON $(QUIET) > /dev/null
	@cmake --build $(BENCH_TREE) -j $(JOBS)
	@failed=; for b in $(BENCH_TREE)/bench/*_bench; do "$$b" || failed="$$failed $${b##*/}"; done; \
	  if [ -n "$$failed" ]; then echo "make bench: failed:$$failed"; exit 1; fi

# The Debian package, in build-deb/: install it with `apt install ./build-deb/zeltran_*.deb`.
deb:
	@$(NEED) "the Debian package" $(RUNTIME_PACKAGES) $(DEB_PACKAGES)
	@[ -f build-deb/CMakeCache.txt ] || { \
	  export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	  cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DZELTRAN_TESTS=OFF -DCMAKE_INSTALL_BINDIR=games \
	    -DCMAKE_INSTALL_LIBDIR=lib/$$(dpkg-architecture -qDEB_HOST_MULTIARCH) \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	    -DCMAKE_MODULE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" $(QUIET) > /dev/null; }
	@cmake --build build-deb -j $(JOBS)
	@cd build-deb && set -o pipefail && cpack -G DEB | grep -F generated

# The game as a static web page, built with Emscripten from the same CMakeLists.txt into
# build-web/, the page alone in build-web/page/; serve-web shows it on this machine. A tree
# configured otherwise is made anew.
EMSDK_ENV := NODE_PATH=/usr/share/nodejs
build-web/.zeltran-web-tree:
	@rm -rf build-web
	@set -o pipefail; $(EMSDK_ENV) emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release $(QUIET) 2>&1 > /dev/null | \
	  { grep -v '^configure: ' || true; }
	@touch $@

web:
	@$(NEED) "the web page" emscripten console-data python3
	@$(MAKE) build-web/.zeltran-web-tree
	@$(EMSDK_ENV) cmake --build build-web -j $(JOBS)
	@echo "Built the web page in build-web/page/ ($$(cd build-web/page && ls index.html *.js *.wasm *.psf.gz | tr '\n' ' ' | sed 's/ $$//')): make serve-web shows it"

serve-web: web
	@echo "Open http://127.0.0.1:8000/ (Ctrl+C stops the server)"
	@python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/page

# Installs into PREFIX (default /usr/local; PREFIX=$HOME/.local needs no root), with the list
# of what it put there in PREFIX/share/zeltran/installed-files.
install: build
	@sh "$(HERE)tools/install-files" install build "$(PREFIX)"

# Removes what that list names, from any clone or none: the build tree is not needed.
uninstall:
	@sh "$(HERE)tools/install-files" uninstall "$(PREFIX)"

clean:
	rm -rf build build-test build-bench build-deb build-web build-logs
