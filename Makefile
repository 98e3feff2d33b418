# Entry points for people. `make test` installs what is missing (as root on
# Debian), then builds and runs every test: the 32-bit Windows deliverable
# and the 64-bit Windows build under wine, ASan+UBSan, Linux, and a check
# that the Windows builds render the samples as Linux does.
# `make check` is the edit-and-test loop: the Linux build and its tests, no
# root, no wine.
# `make demo` renders the bundled sample mails (or MAIL=path) through the
# plug-in in the stand-in host and leaves everything under build/demo/; it
# needs only the compiler and CMake.
JOBS ?= $(shell nproc)
SAMPLES = samples/multipart-two-picture-attachments.eml samples/plain-text-uu-gif.eml

.PHONY: test check deps linux asan win64 win32 crosscheck demo install dist bench fuzz differential bless format clean

# The Linux tests run last so their summary closes the output.
test: deps win32 win64 asan crosscheck linux

deps:
	@scripts/install-deps.sh

check:
	cmake --preset linux
	cmake --build --preset linux -j $(JOBS)
	ctest --preset linux -j $(JOBS)

linux:
	cmake --preset linux
	cmake --build --preset linux -j $(JOBS)
	ctest --preset linux -j $(JOBS)

asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

win64:
	cmake --preset win64
	cmake --build --preset win64 -j $(JOBS)
	scripts/with-wine.sh ctest --preset win64

win32:
	cmake --preset win32
	cmake --build --preset win32 -j $(JOBS)
	scripts/run-win32-tests.sh

# The Windows hosts and DLLs render the samples and accented picture names as
# the Linux ones do, under wine's C.UTF-8 and a Western locale (code page
# 1252); CROSSCHECK_LOCALES="--locale NAME:CODEPAGE ..." picks others.
crosscheck:
	@scripts/install-deps.sh linux windows
	cmake --preset linux
	cmake --build --preset linux -j $(JOBS) --target quendrix-host
	scripts/with-wine.sh python3 scripts/check-windows-renders.py $(CROSSCHECK_LOCALES) $(SAMPLES)

demo:
	@scripts/install-deps.sh demo
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target quendrix-host
	scripts/demo.sh build/release $(MAIL)

# quendrix-host with the plug-in, its manual page and its bash completion
# under PREFIX (default /usr/local), all below DESTDIR when given.
PREFIX ?= /usr/local
install:
	@scripts/install-deps.sh demo
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target quendrix-host
	DESTDIR="$(DESTDIR)" PREFIX="$(PREFIX)" scripts/install.sh build/release

# The zip a user installs from: the 32-bit DLL, the template, INSTALL.txt.
dist:
	@scripts/install-deps.sh windows
	cmake --preset win32
	cmake --build --preset win32 -j $(JOBS) --target quendrix
	scripts/make-dist.sh

bench:
	@scripts/install-deps.sh bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	scripts/run-benchmarks.sh build/bench
	bench/pipeline.sh build/bench/bench/mime_pipeline
	MANY=2000 bench/pipeline.sh build/bench/bench/render_pipeline
	[ ! -x build/bench/bench/gmime_pipeline ] || MANY=2000 \
	  WORKLOADS="big:1 big:2 wide:1 wide:2 deep:1 deep:2 many:1" \
	  bench/pipeline.sh build/bench/bench/gmime_pipeline
	bench/versus.sh build/bench
	bench/goals.sh build/bench
	bench/archive.sh build/bench
	scripts/check-32bit.sh

# Every fuzz harness under libFuzzer with ASan+UBSan (clang), FUZZ_TIME seconds
# each; FUZZ_HARNESSES="message ini" picks some. Findings land in build/fuzz/fuzz-out.
FUZZ_TIME ?= 60
fuzz:
	@scripts/install-deps.sh fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_TIME=$(FUZZ_TIME) scripts/run-fuzz.sh build/fuzz $(FUZZ_HARNESSES)

# The differential test against Python's email package with many more mails
# than `make test` renders: DIFF_MAILS mails from seed DIFF_SEED on.
DIFF_MAILS ?= 2000
DIFF_SEED ?= 1
differential:
	@scripts/install-deps.sh linux
	cmake --preset linux
	cmake --build --preset linux -j $(JOBS)
	QUENDRIX_DIFF_MAILS=$(DIFF_MAILS) QUENDRIX_DIFF_SEED=$(DIFF_SEED) \
	  ctest --preset linux -R differential_render --timeout 86400

# Writes the golden renders (tests/render/golden/) anew from what the Linux
# build renders, after a change that means to change the plug-in's output;
# review their diff like code.
bless:
	cmake --preset linux
	cmake --build --preset linux -j $(JOBS) --target render_tests
	QUENDRIX_BLESS=1 build/linux/tests/render/render_tests --gtest_filter='*GoldenRender*'

format:
	find util codec mime render settings hostapi plugin platform host tests bench fuzz \
	  -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
