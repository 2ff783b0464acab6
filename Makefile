# Front door for building Quarlo. CMake does the work; these targets install
# what is missing first, so that a fresh machine needs nothing else.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps configure check telnet-call-test sanitize fuzz format demo install uninstall bench clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

check: all
	scripts/run-tests $(BUILD) --output-on-failure -j $(JOBS)

# A whole call through real clients: the door served by socat, a caller's
# terminal in tmux, a telnet client in its two modes (tests/call). Not part
# of make check; .ci/run runs it.
telnet-call-test: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_PROGRAMS) bbs_client >$(BUILD)/call-build.log 2>&1 || \
	  { cat $(BUILD)/call-build.log; exit 1; }
	tests/call/call_through_socat.sh $(BUILD)
	tests/call/telnet_client_call.sh $(BUILD)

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

# The demo needs the door, the interpreter and the archivers, not the tests.
DEMO_PROGRAMS = quarlo quarlo-command pkzip pkunzip pak lharc zip2exe

demo: configure
	@echo "Building the door and its programs (some 20 seconds the first time)..."
	@cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_PROGRAMS) >$(BUILD)/demo-build.log 2>&1 || \
	  { cat $(BUILD)/demo-build.log; exit 1; }
	@scripts/demo-board $(BUILD)

# The list of what was installed is kept for make uninstall (a test's
# install into a scratch prefix leaves it alone). Only what building the
# programs needs is installed first, not the tools the tests use.
INSTALL_PROGRAMS = $(DEMO_PROGRAMS) quarlo-nightly sfx_stub

install:
	@scripts/install-deps build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target $(INSTALL_PROGRAMS)
	cmake --install $(BUILD) --prefix $(PREFIX)
	cp $(BUILD)/install_manifest.txt $(BUILD)/installed-files.txt

uninstall:
	@scripts/uninstall $(BUILD)/installed-files.txt

bench: all
	bench/run $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
