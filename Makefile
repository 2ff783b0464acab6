# Front door for building Quarlo. CMake does the work; these targets install
# what is missing first, so that a fresh machine needs nothing else.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps configure check format demo install bench clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

check: all
	scripts/run-tests $(BUILD) --output-on-failure -j $(JOBS)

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
