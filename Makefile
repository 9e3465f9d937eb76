# Quick start: `make run` (editor) and `make test` (every test). Both install
# the missing Debian packages first.
BUILD ?= build
JOBS ?= $(shell nproc)
ARGS ?=
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
FUZZ_SECONDS ?= 60
N ?= 1000
SEED ?= $(shell date +%s)

.PHONY: all deps configure build run test test-asan fuzz soak screenshot clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/kelm-programmer $(ARGS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -LE bench

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELM_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/asan/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -LE bench

# Each fuzz target for FUZZ_SECONDS seconds, from its seed corpus in
# tests/fuzz/corpus/; a separate clang build with libFuzzer and both sanitizers.
fuzz: deps
	@scripts/install-fuzz-deps.sh
	@cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DKELM_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS)
	tests/fuzz/run-fuzzers.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

# A long fault soak: `make soak N=5000`, or with SEED=... to repeat a run.
soak: build
	$(BUILD)/bin/kelm-soak --sequences $(N) --seed $(SEED)

bench: build
	ctest --test-dir $(BUILD) -L bench -V

# A Debian package of the programs, data files, desktop entry and udev rule.
.PHONY: package package-test
package: build
	@rm -f $(BUILD)/kelm-programmer_*.deb
	@cmake --build $(BUILD) --target package

# The package checked by lintian and for hardening, then installed with
# apt-get into a clean Debian 12 root (debootstrap, kept in
# $(BUILD)/debian-root/), run there as an ordinary user, and purged again (as
# root: chroot and mount).
package-test: package
	@scripts/install-deps.sh lintian debootstrap binutils
	scripts/package-test.sh $(BUILD)

# Pictures of the main window for the README, drawn without a display: Swedish
# and English, each under its own regional settings, from a fresh data folder.
screenshot: build
	@tmp=$$(mktemp -d) && \
	  LC_ALL=sv_SE.UTF-8 HOME=$$tmp XDG_DATA_HOME=$$tmp/data QT_QPA_PLATFORM=offscreen \
	    $(BUILD)/bin/kelm-programmer --lang sv --screenshot docs/window-sv.png 2>/dev/null && \
	  LC_ALL=en_GB.UTF-8 HOME=$$tmp XDG_DATA_HOME=$$tmp/data QT_QPA_PLATFORM=offscreen \
	    $(BUILD)/bin/kelm-programmer --lang en --screenshot docs/window-en.png 2>/dev/null; \
	  status=$$?; rm -rf $$tmp; exit $$status
	@ls -l docs/window-sv.png docs/window-en.png

# The Windows programs, cross-built with MinGW and the Qt-for-MinGW kit
# (KELM_WINDOWS_QT, else ../shared/windows-kit/), laid out with the DLLs,
# plugins, data files and licences they need in "$(WINBUILD)/KELM Programmer/".
WINBUILD ?= build-windows
.PHONY: windows-deps windows test-windows
windows-deps:
	@scripts/install-deps.sh g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools qt6-l10n-tools \
	  libgtest-dev ccache ninja-build cmake wine64 wine nsis xvfb fonts-dejavu-core

windows: windows-deps
	@JOBS=$(JOBS) scripts/windows-build.sh $(WINBUILD) kelm-programmer kelm windows-folder

# The NSIS installer of that folder, KELM-Programmer-<version>-setup.exe, and
# the folder as a zip for use without installing, both in $(WINBUILD)/.
VERSION := $(shell sed -n 's/.*FileVersion = "\(.*\)".*/\1/p' src/model/Version.h)
.PHONY: windows-installer
windows-installer: windows
	packaging/windows/make-installer.sh "$(WINBUILD)/KELM Programmer" $(VERSION) $(WINBUILD)

# The Windows test programs and programs under Wine, kelm.exe against the
# Linux build's kelm-sim through COM5 (tests/windows/run-tests.sh); the editor
# under Wine in Xvfb driven by keys, and the installer installed and removed
# silently. `make test-windows SCREENSHOT=$(CURDIR)/docs/window-windows.png`
# also renews the README's picture of the window under Windows.
test-windows: windows-installer build
	@JOBS=$(JOBS) scripts/windows-build.sh $(WINBUILD)
	tests/windows/run-tests.sh $(WINBUILD) $(BUILD)
	tests/windows/window-test.sh "$(WINBUILD)/KELM Programmer" $(BUILD)/bin/kelm-sim
	tests/windows/installer-test.sh $(WINBUILD)/KELM-Programmer-$(VERSION)-setup.exe "$(WINBUILD)/KELM Programmer"

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(WINBUILD)
