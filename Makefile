# The two commands of the README, and a few for developers.
#   make demo   install what building needs, build, run the viewer on the demo board
#   make test   install what building and testing need, build, run every test
#   make install PREFIX=DIR, make uninstall PREFIX=DIR
#   make deb    the Debian packages, into build/deb/
#   make web    the viewer's web page for the demo board, into build/web/
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CMAKE_FLAGS ?= -DDUVOREAD_WERROR=ON
FUZZ_SECONDS ?= 60
# The package lists of scripts/install-deps, and whether the tests are
# built: `make test` sets both for everything it builds. A first build for
# the demo leaves the tests out, whose packages are not installed; a build
# folder that has them keeps them.
DEPS = build
TESTS = $(if $(wildcard $(BUILD)/CMakeCache.txt),,OFF)
deb: DEPS = build web deb
web: DEPS = build web
test test-deps deb-check: DEPS = build web deb test
test: TESTS = ON

.PHONY: all deps test-deps configure build demo web test bench fuzz install uninstall deb deb-check clean

all: build

deps:
	scripts/install-deps $(DEPS)

test-deps:
	scripts/install-deps $(DEPS)

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(if $(TESTS),-DDUVOREAD_TESTS=$(TESTS))

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	cd $(BUILD)/demo && ../duvoread

# The viewer in a browser tab, built with emscripten on top of the native
# build; open $(BUILD)/web/index.html, from file:// or any static host.
web: build
	JOBS=$(JOBS) scripts/build-web $(BUILD)

# Every test: the unit and end-to-end tests, the same suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, each fuzz target for
# FUZZ_SECONDS, and in clean Debian 12 chroots the build list and the
# Debian packages' checks.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	scripts/test-sanitized
	scripts/run-fuzz $(FUZZ_SECONDS)
	scripts/deps-check
	scripts/deb-check

fuzz: test-deps
	scripts/run-fuzz $(FUZZ_SECONDS)

# Installs what the last build made, as it was configured; builds first
# only where nothing was built yet.
install:
	if [ ! -f $(BUILD)/CMakeCache.txt ]; then $(MAKE) build; fi
	cmake --install $(BUILD) --prefix $(PREFIX)

# Removes the files the last `make install` wrote (listed in
# $(BUILD)/install_manifest.txt), provided they are under PREFIX.
uninstall:
	cmake -DMANIFEST=$(BUILD)/install_manifest.txt -DPREFIX=$(PREFIX) -P cmake/Uninstall.cmake

# The .deb files, built by dpkg-buildpackage from a copy of the source in
# build/deb/, where they are left.
deb: deps
	scripts/make-deb

# The packages' checks alone: lintian, hardening, a clean Debian 12 chroot
# and a second build for the same bytes.
deb-check: test-deps
	scripts/deb-check

bench: test-deps
	scripts/run-bench

clean:
	rm -rf $(BUILD)
