# What a player needs: `make play`; a maintainer: `make test`; a packager: `make install`,
# `make uninstall` and `make deb`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# More words for ctest, as CTEST_ARGS='-R Replay' (CI holds some tests back for a wave of their own).
CTEST_ARGS ?=
# RIGWAIN_POSIX_ONLY=ON make test: the POSIX paths macOS and the BSDs take, on Linux too.
ifdef RIGWAIN_POSIX_ONLY
override CMAKE_FLAGS += -DRIGWAIN_POSIX_ONLY=$(RIGWAIN_POSIX_ONLY)
endif
# Installed as the system's games are: PREFIX/games/rigwain, its data in
# PREFIX/share/games/rigwain/ and its stand-in players in PREFIX/lib/games/rigwain/players/.
PREFIX ?= /usr/local
DESTDIR ?=
INSTALL_BUILD ?= build-install

.PHONY: all play test bench install uninstall deb web web-test clean

# One build folder for playing and testing: switching its tests on or off only reconfigures
# it, so `make play` and `make test` follow each other in either order without rebuilding
# the game. Flags given (CMAKE_FLAGS=-DRIGWAIN_WERROR=ON) always reach the folder.
define configure
	@$(if $(CMAKE_FLAGS),false,grep -qx 'BUILD_TESTING:BOOL=$(1)' $(BUILD)/CMakeCache.txt \
	  2>/dev/null) || cmake -S . -B $(BUILD) -DBUILD_TESTING=$(1) $(CMAKE_FLAGS)
endef

# Whatever the folder was last made for; a new folder gets the tests too.
all:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The game and its data only (no tests, no benchmarks), then the game. It finds its files
# beside itself, whatever folder it is started from.
play:
	$(call configure,OFF)
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/game/rigwain $(ARGS)

test:
	$(call configure,ON)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

bench:
	$(call configure,ON)
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bench/rigwain_bench

# The page: the same game compiled to WebAssembly by emscripten, in a build folder of its own,
# with the cue files of the terminal build. Serve $(BUILD)/web with any static web server.
WEB_BUILD ?= $(BUILD)/web-cmake
export NODE_PATH ?= /usr/share/nodejs
web:
	@command -v emcmake >/dev/null || { echo "make web needs emscripten (Debian: apt-get install emscripten)"; exit 2; }
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target cue_files
	@test -f $(WEB_BUILD)/CMakeCache.txt || emcmake cmake -S . -B $(WEB_BUILD) \
	  -DCMAKE_BUILD_TYPE=Release -DRIGWAIN_PAGE_DIR=$(abspath $(BUILD)/web) \
	  -DRIGWAIN_CUE_DIR=$(abspath $(BUILD)/game) $(CMAKE_FLAGS)
	cmake --build $(WEB_BUILD) -j $(JOBS)

# The page played in headless chromium (Debian's chromium, puppeteer-core from npm).
# A replay saved on the page is played by the terminal game too, so that is built as well.
web-test: web
	cmake --build $(BUILD) -j $(JOBS) --target rigwain
	@test -d web/tests/node_modules || (cd web/tests && npm ci --no-audit --no-fund)
	cd web/tests && RIGWAIN_PAGE_DIR=$(abspath $(BUILD)/web) \
	  RIGWAIN_GAME=$(abspath $(BUILD)/game/rigwain) node --test *.test.mjs

# A Release build of the game alone, installed stripped. CMake keeps the list of what it
# installed in $(INSTALL_BUILD)/install_manifest.txt (paths under PREFIX, without DESTDIR),
# and the folders it made in install_folders.txt, which `make uninstall` reads: give it the same
# DESTDIR.
install:
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install $(INSTALL_BUILD) --strip

uninstall:
	@test -f $(INSTALL_BUILD)/install_manifest.txt || \
	  { echo "Nothing to uninstall: no $(INSTALL_BUILD)/install_manifest.txt"; exit 1; }
	sed 's|^|$(DESTDIR)|' $(INSTALL_BUILD)/install_manifest.txt | tr '\n' '\0' | xargs -0 rm -f --
	@# The folders the install made (install_folders.txt), deepest first, each only when it is
	@# left empty: a folder that holds anything else stays, and so does one that was there before.
	@test ! -f $(INSTALL_BUILD)/install_folders.txt || \
	  sed '/^$$/d; s|^|$(DESTDIR)|' $(INSTALL_BUILD)/install_folders.txt | LC_ALL=C sort -r | \
	  while IFS= read -r folder; do \
	    rmdir -- "$$folder" 2>/dev/null && echo "Removed the empty folder $$folder" || true; \
	  done
	@rm -f $(INSTALL_BUILD)/install_folders.txt

# A Debian package of that install, in build-deb/.
deb:
	sh tools/make_deb.sh build-deb $(JOBS)

clean:
	rm -rf $(BUILD) $(INSTALL_BUILD) build-deb
