# The two commands of the README, and a few for developers.
#   make demo   install what is missing, build, run the viewer on the demo board
#   make test   install what is missing, build, run every test
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CMAKE_FLAGS ?= -DDUVOREAD_WERROR=ON

.PHONY: all deps configure build demo test bench install clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	cd $(BUILD)/demo && ../duvoread

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: deps
	scripts/run-bench

clean:
	rm -rf $(BUILD)
