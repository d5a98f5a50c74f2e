# The two commands a player or a maintainer needs: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# RIGWAIN_POSIX_ONLY=ON make test: the POSIX paths macOS and the BSDs take, on Linux too.
ifdef RIGWAIN_POSIX_ONLY
CMAKE_FLAGS += -DRIGWAIN_POSIX_ONLY=$(RIGWAIN_POSIX_ONLY)
endif

.PHONY: all configure play test bench clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

# A folder is configured once; asked for the POSIX paths or not, it is told again.
configure:
	@test -f $(BUILD)/CMakeCache.txt && test -z "$(RIGWAIN_POSIX_ONLY)" || \
	  cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

# The game reads its cue files, rigwain.txt and rigwain.cfg from the folder it runs in.
play: all
	cd $(BUILD)/game && ./rigwain $(ARGS)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: all
	$(BUILD)/bench/rigwain_bench

clean:
	rm -rf $(BUILD)
