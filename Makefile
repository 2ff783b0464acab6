# Front door for building Quarlo. CMake does the work; these targets install
# what is missing first, so that a fresh machine needs nothing else.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps configure check sanitize fuzz format demo install bench clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

check: all
	scripts/run-tests $(BUILD) --output-on-failure -j $(JOBS)

# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a tree of its own.
SANITIZE_BUILD ?= build-sanitize
sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARLO_SANITIZE=ON >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	scripts/run-tests $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_S seconds (60 by default), built by clang
# with libFuzzer and both sanitizers in a tree of its own.
FUZZ_BUILD ?= build-fuzz
FUZZ_S ?= 60
fuzz:
	@scripts/install-deps fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARLO_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	FUZZ_S=$(FUZZ_S) scripts/fuzz $(FUZZ_BUILD)

# Applies the repository's .clang-format to the tree's C++ files.
format:
	@scripts/format

demo: all
	@scripts/demo-board $(BUILD)

install: all
	cmake --install $(BUILD)

bench: all
	bench/run $(BUILD)

clean:
	rm -rf $(BUILD)
