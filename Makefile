# The two commands a player or a maintainer needs: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all configure play test bench web web-test clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

# The game reads its cue files, rigwain.txt and rigwain.cfg from the folder it runs in.
play: all
	cd $(BUILD)/game && ./rigwain $(ARGS)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: all
	$(BUILD)/bench/rigwain_bench

# The page: the same game compiled to WebAssembly by emscripten, in a build folder of its own,
# with the cue files of the terminal build. Serve $(BUILD)/web with any static web server.
WEB_BUILD ?= $(BUILD)/web-cmake
export NODE_PATH ?= /usr/share/nodejs
web:
	@command -v emcmake >/dev/null || { echo "make web needs emscripten (Debian: apt-get install emscripten)"; exit 2; }
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target cue_files
	@test -f $(WEB_BUILD)/CMakeCache.txt || emcmake cmake -S . -B $(WEB_BUILD) \
	  -DCMAKE_BUILD_TYPE=Release -DRIGWAIN_PAGE_DIR=$(abspath $(BUILD)/web) \
	  -DRIGWAIN_CUE_DIR=$(abspath $(BUILD)/game)
	cmake --build $(WEB_BUILD) -j $(JOBS)

# The page played in headless chromium (Debian's chromium, puppeteer-core from npm).
web-test: web
	@test -d web/tests/node_modules || (cd web/tests && npm ci --no-audit --no-fund)
	cd web/tests && RIGWAIN_PAGE_DIR=$(abspath $(BUILD)/web) node --test *.test.mjs

clean:
	rm -rf $(BUILD)
