# The two commands of the README, and a few for developers.
#   make demo   install what is missing, build, run the viewer on the demo board
#   make test   install what is missing, build, run every test
#   make install PREFIX=DIR, make uninstall PREFIX=DIR
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CMAKE_FLAGS ?= -DDUVOREAD_WERROR=ON
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build demo test bench fuzz install uninstall clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	cd $(BUILD)/demo && ../duvoread

# Every test: the unit and end-to-end tests, the same suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target for
# FUZZ_SECONDS.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	scripts/test-sanitized
	scripts/run-fuzz $(FUZZ_SECONDS)

fuzz: deps
	scripts/run-fuzz $(FUZZ_SECONDS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Removes the files the last `make install` wrote (listed in
# $(BUILD)/install_manifest.txt), provided they are under PREFIX.
uninstall:
	cmake -DMANIFEST=$(BUILD)/install_manifest.txt -DPREFIX=$(PREFIX) -P cmake/Uninstall.cmake

bench: deps
	scripts/run-bench

clean:
	rm -rf $(BUILD)
