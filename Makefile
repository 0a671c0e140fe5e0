# The two commands of the Quick start: `make test` and `make run`.
# Both install the Debian packages they need when these are missing.

# python3, nodejs and npm serve the tests only: they read zarvinek-check's
# reports and validate its SARIF logs with a validator from npm.
# Web mode reads patterns with RE2, zarvinek.toml with toml++ and external
# links with libcurl; python3-html5lib is the tests' reference tokenizer,
# openssl makes the certificates of the tests' HTTPS servers, nghttp2-server
# (nghttpd) is their HTTP/2 server, and lintian checks the packages.
# gettext makes the catalogues of zarvinek-check's messages and checks that
# each is translated; locales gives the tests a Czech locale (localedef).
# The CI reports are read as their readers read them: cmark-gfm parses the
# step summary, xmllint (libxml2-utils) checks the JUnit XML against its
# schema, and chromium opens the HTML report; pre-commit runs the hook of
# .pre-commit-hooks.yaml; python3-jsonschema holds the JSON Lines report to
# docs/report.schema.json, and python3-yaml reads the README's CI recipes.
# dpkg-dev (dpkg-shlibdeps) makes `make package` find the package's
# dependencies; desktop-file-utils, man-db and groff-base check its desktop
# entry and manual pages. The four documentation sites are real sites that
# the tests hold the reports, the scanner's two loops and the tokenizer to.
PACKAGES := cmake g++ ninja-build make pkg-config qt6-base-dev libgl-dev libxcb1-dev \
            dpkg-dev desktop-file-utils man-db groff-base \
            libgtest-dev libgmock-dev libbenchmark-dev \
            xvfb xauth fonts-dejavu-core qt6-translations-l10n \
            python3 nodejs npm \
            libre2-dev libtomlplusplus-dev libcurl4-openssl-dev python3-html5lib openssl \
            libcmark-gfm-dev libcmark-gfm-extensions-dev libexpat1-dev \
            nghttp2-server lintian gettext locales \
            cmark-gfm libxml2-utils chromium pre-commit python3-jsonschema python3-yaml \
            python3.11-doc libstdc++-12-doc libboost1.81-doc cmake-doc

# make run needs only what the window and zarvinek-check are built from,
# and what the window shows its texts with.
RUN_PACKAGES := cmake g++ ninja-build make pkg-config qt6-base-dev libgl-dev libxcb1-dev \
                libre2-dev libtomlplusplus-dev libcurl4-openssl-dev gettext \
                libcmark-gfm-dev libcmark-gfm-extensions-dev libexpat1-dev \
                fonts-dejavu-core qt6-translations-l10n

# The benchmarks read the HTML of these documentation packages, and time
# with these tools.
BENCH_PACKAGES := python3.11-doc libstdc++-12-doc libboost1.81-doc hyperfine time

# make screenshot takes docs/window.png on a virtual screen.
SCREENSHOT_PACKAGES := xvfb openbox x11-utils imagemagick

# make fuzz builds the libFuzzer targets with clang.
FUZZ_PACKAGES := clang libclang-rt-14-dev

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
# The programs and packages as they ship: Release, without the tests.
RELEASE_BUILD ?= build-release
# make run: the two programs alone, without the tests and the benchmarks.
RUN_BUILD ?= build-run
FUZZ_BUILD ?= build-fuzz
# How long make fuzz runs each target, in seconds.
FUZZ_SECONDS ?= 60
# make bench-speed BEFORE=DIR: the build directory of another commit, measured beside BUILD.
BEFORE ?=
FUZZ_TARGETS := html_scanner link_path check_run html_tokenizer link_target page_encoding \
                config_file http_url
JOBS       ?= $(shell nproc)

.PHONY: all deps build build-asan build-release test test-huge tsan run screenshot bench bench-build \
        bench-scanner bench-tokenizer bench-markdown bench-fragments bench-lookup bench-list bench-sites bench-sizes \
        bench-growth bench-speed bench-jobs bench-start bench-html bench-window bench-peers bench-external fuzz package clean

all: build

deps:
	@tools/install-deps $(PACKAGES)

# Every build made here treats a warning as an error (ZARVINEK_WERROR); a
# plain cmake build does not.
$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVINEK_WERROR=ON \
	  -DZARVINEK_BENCH=ON

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARVINEK_WERROR=ON \
	  -DZARVINEK_SANITIZE=ON

$(TSAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVINEK_WERROR=ON \
	  -DZARVINEK_TSAN=ON -DZARVINEK_UI=OFF

$(RELEASE_BUILD)/build.ninja: | deps
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARVINEK_WERROR=ON \
	  -DZARVINEK_TESTS=OFF

# A build directory configured before ZARVINEK_WERROR existed gets it too.
werror = @grep -q '^ZARVINEK_WERROR:BOOL=ON' $(1)/CMakeCache.txt || cmake $(1) -DZARVINEK_WERROR=ON

build: deps $(BUILD)/build.ninja
	$(call werror,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN_BUILD)/build.ninja
	$(call werror,$(ASAN_BUILD))
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-release: deps $(RELEASE_BUILD)/build.ninja
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

# Runs every test of the ordinary build, then every test of the
# AddressSanitizer / UndefinedBehaviorSanitizer build, then the checks of the
# Debian packages that the Release build makes (the ordinary build leaves
# them to it); fails if any fails.
test: build build-asan build-release
	@status=0; \
	ctest --test-dir $(BUILD) -j $(JOBS) -LE 'huge|package' --output-on-failure || status=1; \
	ctest --test-dir $(ASAN_BUILD) -j $(JOBS) -LE huge --output-on-failure || status=1; \
	ctest --test-dir $(RELEASE_BUILD) -j $(JOBS) --output-on-failure || status=1; \
	exit $$status

# The runs with worker threads (--jobs) under ThreadSanitizer: the engine
# and zarvinek-check built with it, and their tests that start workers.
tsan: deps $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target cli_tests reliability_tests
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/tests/cli_tests \
	  --gtest_filter='LookAheadTest.*:*LookAheadAwkwardSiteTest.*:CheckCommandTest.*:PageLookAhead*:WebCheckCommandTest.*:WebFragmentsCommandTest.*'
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/tests/reliability_tests \
	  --gtest_filter='LargeSiteTest.*:HostileSiteTest.*:OpenFileLimitTest.*'

# The tests of huge inputs that need minutes and gigabytes of disk (a 2 GB
# document); make test leaves them out.
test-huge: build
	ZARVINEK_HUGE_TESTS=1 ctest --test-dir $(BUILD) -L huge --output-on-failure

# The window, built with zarvinek-check and its catalogues and nothing else:
# no test, no benchmark, none of the tests' packages.
run:
	@tools/install-deps $(RUN_PACKAGES)
	@[ -f $(RUN_BUILD)/build.ninja ] || cmake -S . -B $(RUN_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVINEK_TESTS=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS) --target zarvinek zarvinek-check message_catalogues
	$(RUN_BUILD)/ui/zarvinek

# The picture of the window in the README: the window as it starts, under
# Xvfb and openbox.
screenshot: build
	@tools/install-deps $(SCREENSHOT_PACKAGES)
	tools/screenshot $(BUILD)/ui/zarvinek docs/window.png

# `make bench` builds and runs every benchmark (minutes: the peers are slow);
# each also has a target of its own (bench/README.md says what each measures).
bench: bench-scanner bench-tokenizer bench-markdown bench-fragments bench-lookup bench-list bench-sites bench-sizes \
       bench-growth bench-speed bench-start bench-window bench-peers bench-external

bench-build: build
	@tools/install-deps $(BENCH_PACKAGES)
	cmake --build $(BUILD) --target benchmarks

bench-scanner: bench-build
	$(BUILD)/bench/html_scanner_bench

bench-tokenizer: bench-build
	$(BUILD)/bench/html_tokenizer_bench

# Markdown pages read, on one core: those that Debian installs under /usr/share/doc.
bench-markdown: bench-build
	taskset -c 2 $(BUILD)/bench/markdown_page_bench

# The fragment check of web mode, on each installed documentation site.
bench-fragments: bench-build
	@for site in /usr/share/doc/python3.11/html /usr/share/doc/gcc-12-base/libstdc++ \
	             /usr/share/doc/libboost1.81-doc /usr/share/doc/cmake-data/html; do \
	  echo "$$site"; \
	  ZARVINEK_BENCH_SITE=$$site $(BUILD)/bench/web_fragments_bench --benchmark_repetitions=5 \
	    --benchmark_report_aggregates_only=true || exit 1; \
	done

bench-lookup: bench-build
	$(BUILD)/bench/document_list_bench

bench-list: bench-build
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/list_box_bench

bench-sites: bench-build
	BUILD=$(BUILD) bench/sites.sh

bench-sizes: bench-build
	$(BUILD)/bench/site_size_bench

bench-growth: bench-build
	BUILD=$(BUILD) bench/growth.sh

# The tables of the README's speed section: each site against the floor,
# then the default jobs against --jobs 1 on 1, 2, 4, 8 and all cores. With
# BEFORE=DIR (a build directory of another commit) each figure is given for
# that build as well, side by side.
bench-speed: bench-build
	BUILD=$(BUILD) BEFORE=$(BEFORE) bench/speed.sh
	BUILD=$(BUILD) BEFORE=$(BEFORE) bench/jobs.sh

# The default jobs against --jobs 1 on 1, 2, 4, 8 and all cores.
bench-jobs: bench-build
	BUILD=$(BUILD) BEFORE=$(BEFORE) bench/jobs.sh

# The start of zarvinek-check and a one-page site beside /bin/true.
bench-start: bench-build
	BUILD=$(BUILD) bench/start.sh

bench-html: bench-build
	@tools/install-deps chromium
	BUILD=$(BUILD) bench/html_report.sh

# Offscreen, as the tests run the window.
bench-window: bench-build
	@if [ ! -x $(BUILD)/bench/window_bench ]; then \
	  echo "make bench-window: the window is not built (ZARVINEK_UI=OFF)" >&2; exit 1; \
	fi
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/window_bench

# Minutes: the other checkers take that long.
bench-peers: bench-build
	BUILD=$(BUILD) bench/peers.sh

# External links against local servers that answer after 50 ms, beside
# LinkChecker and linkinator. Minutes: LinkChecker waits between requests.
bench-external: bench-build
	BUILD=$(BUILD) bench/external.sh

# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for FUZZ_SECONDS, starting from
# the committed corpus in fuzz/corpus/TARGET. New inputs are kept in
# $(FUZZ_BUILD)/corpus/TARGET, a failing input in $(FUZZ_BUILD)/artifacts/;
# copy one into fuzz/corpus/TARGET to keep it as a regression test.
# -len_control=0: inputs may take their largest size from the start, so
# that the lengths that matter (a token of 1023 bytes, a path beyond the
# system's limit) are met within the minute, not only after hours.
fuzz:
	@tools/install-deps $(PACKAGES) $(FUZZ_PACKAGES)
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DZARVINEK_WERROR=ON -DZARVINEK_FUZZ=ON -DZARVINEK_UI=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@mkdir -p $(FUZZ_BUILD)/artifacts
	@# Absolute paths: the targets change their working directory.
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target; \
	  echo "make fuzz: $$target for $(FUZZ_SECONDS) s"; \
	  dict=; if [ -f fuzz/$$target.dict ]; then dict=-dict=$(CURDIR)/fuzz/$$target.dict; fi; \
	  $(abspath $(FUZZ_BUILD))/fuzz/$${target}_fuzzer -max_total_time=$(FUZZ_SECONDS) $$dict -len_control=0 \
	    -print_final_stats=1 -artifact_prefix=$(abspath $(FUZZ_BUILD))/artifacts/$$target- \
	    $(abspath $(FUZZ_BUILD))/corpus/$$target $(CURDIR)/fuzz/corpus/$$target || exit 1; \
	done

# The Debian packages of the Release build:
# $(RELEASE_BUILD)/zarvinek-check_VERSION_ARCH.deb and zarvinek_VERSION_ARCH.deb.
package: build-release
	cmake --build $(RELEASE_BUILD) --target package

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(FUZZ_BUILD) $(RUN_BUILD)
