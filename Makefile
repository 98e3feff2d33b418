# Entry points for people. `make test` installs what is missing (as root on
# Debian), then builds and runs every test: Linux, ASan+UBSan, and the Windows
# build under wine64; it also cross-builds the 32-bit plug-in DLL.
JOBS ?= $(shell nproc)

.PHONY: test deps linux asan win64 win32 bench format clean

# The Linux tests run last so their summary closes the output.
test: deps win32 win64 asan linux

deps:
	@scripts/install-deps.sh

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

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	scripts/run-benchmarks.sh build/bench
	bench/pipeline.sh build/bench/bench/mime_pipeline
	MANY=2000 bench/pipeline.sh build/bench/bench/render_pipeline
	[ ! -x build/bench/bench/gmime_pipeline ] || MANY=2000 \
	  WORKLOADS="big:1 big:2 wide:1 wide:2 deep:1 deep:2 many:1" \
	  bench/pipeline.sh build/bench/bench/gmime_pipeline
	scripts/check-32bit.sh

format:
	find util codec mime render settings plugin platform host tests bench fuzz \
	  -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
