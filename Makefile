# The two commands of the Quick start: `make test` and `make run`.
# Both install the Debian packages they need when these are missing.

# python3, nodejs and npm serve the tests only: they read zarvinek-check's
# reports and validate its SARIF logs with a validator from npm.
PACKAGES := cmake g++ ninja-build make pkg-config qt6-base-dev libgl-dev \
            libgtest-dev libgmock-dev libbenchmark-dev \
            xvfb xauth fonts-dejavu-core \
            python3 nodejs npm

# The benchmarks read the HTML of this documentation package.
BENCH_PACKAGES := python3.11-doc

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: all deps build build-asan test run bench clean

all: build

deps:
	@tools/install-deps $(PACKAGES)

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVINEK_BENCH=ON

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARVINEK_SANITIZE=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Runs every test of the ordinary build, then every test of the
# AddressSanitizer / UndefinedBehaviorSanitizer build; fails if either fails.
test: build build-asan
	@status=0; \
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure || status=1; \
	ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure || status=1; \
	exit $$status

run: build
	@if [ ! -x $(BUILD)/ui/zarvinek ]; then \
	  echo "make run: the window program is not built yet; zarvinek has no window in this version." >&2; \
	  exit 1; \
	fi
	$(BUILD)/ui/zarvinek

bench: build
	@tools/install-deps $(BENCH_PACKAGES)
	cmake --build $(BUILD) --target benchmarks

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
