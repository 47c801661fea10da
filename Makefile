# Two commands matter: `make run` (optionally DIR=/some/folder) and `make test`;
# `make install` (PREFIX, DESTDIR, STRIP) and `make uninstall` put the program
# on a system. The program, its interpreter and the manual pages need no
# GoogleTest; only `make test` and `make asan` build the tests, and only
# `make bench` the benchmarks.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# The strip program `make install` strips the programs with; STRIP= keeps
# their symbols (a packager that strips them itself).
STRIP ?= strip
PROGRAMS = zavro zavro-cmd

# Programs some tests drive (archive listers, shells, the manual page
# tools, a vfat image's maker and, for a kernel without vfat, its FUSE
# driver). `make test` installs what is missing when it runs as root with
# apt-get; otherwise those tests skip with a message.
TEST_TOOLS = 7za:p7zip-full unrar:unrar-free bsdtar:libarchive-tools zsh:zsh fish:fish \
             scdoc:scdoc man:man-db groff:groff-base tmux:tmux mkfs.vfat:dosfstools fusefat:fusefat trash-restore:trash-cli \
             mkfs.ext2:e2fsprogs

.PHONY: all run test deps bench asan fuzz clean install uninstall windows windows-test windows-deps windows-bench

# The manual pages: man/NAME.scd becomes $(BUILD)/man/NAME. scdoc is looked
# for when they are made, so that one installed after the first build (by
# `make test`, say) is used from then on; without it the build goes on
# without them and says so.
MAN_PAGES = $(BUILD)/man/zavro.1 $(BUILD)/man/zavro-cmd.1

all: $(BUILD)/build.ninja $(MAN_PAGES)
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

$(BUILD)/man/%: man/%.scd
	@mkdir -p $(@D)
	@if command -v scdoc >/dev/null 2>&1; then \
	  echo "scdoc < $< > $@"; scdoc < $< > $@.part && mv $@.part $@; \
	else \
	  echo "scdoc is not installed: the manual page $(@F) is not built"; \
	fi

# Each file `make install` puts below $(DESTDIR)$(PREFIX), as built:installed:mode;
# `make uninstall` removes exactly these.
INSTALLED = $(BUILD)/zavro:bin/zavro:755 \
            $(BUILD)/zavro-cmd:bin/zavro-cmd:755 \
            $(BUILD)/man/zavro.1:share/man/man1/zavro.1:644 \
            $(BUILD)/man/zavro-cmd.1:share/man/man1/zavro-cmd.1:644 \
            shell/zavro.bash:share/zavro/zavro.bash:644 \
            shell/zavro.zsh:share/zsh/site-functions/zavro:644 \
            shell/zavro.fish:share/fish/vendor_functions.d/zavro.fish:644

install: all
	@for item in $(INSTALLED); do \
	  built=$${item%%:*}; rest=$${item#*:}; mode=$${rest##*:}; \
	  target="$(DESTDIR)$(PREFIX)/$${rest%:*}"; \
	  if [ -f "$$built" ]; then \
	    strip=""; if [ "$$mode" = 755 ] && [ -n "$(STRIP)" ]; then strip="-s --strip-program=$(STRIP)"; fi; \
	    install -D $$strip -m "$$mode" "$$built" "$$target" && echo "installed $$target" || exit 1; \
	  else \
	    echo "not installed: $$target ($$built was not built: scdoc is not installed)"; \
	  fi; \
	done

# The folder share/zavro is the program's own and goes when empty; the others
# are shared with other programs and stay.
uninstall:
	@for item in $(INSTALLED); do \
	  rest=$${item#*:}; target="$(DESTDIR)$(PREFIX)/$${rest%:*}"; \
	  if [ -e "$$target" ] || [ -L "$$target" ]; then rm -f "$$target" && echo "removed $$target"; fi; \
	done
	@rmdir "$(DESTDIR)$(PREFIX)/share/zavro" 2>/dev/null || true

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

run: all
	./$(BUILD)/zavro $(DIR)

deps:
	@sh mk/install-missing.sh $(TEST_TOOLS)

test: deps $(MAN_PAGES)
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAVRO_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: $(BUILD)/build.ninja $(MAN_PAGES)
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	bench/run.sh $(BUILD)

# The same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# leaks included; any report aborts the test that made it. Reports go to
# files, so that one from a program a test runs in a terminal (whose screen
# nobody reads) fails the run too; they are printed at the end. The line
# store the program keeps for its whole run stays reachable through the
# state record, so it is no leak; tests/lsan.supp lists what the checker may
# pass over, and why.
SANITIZER_LOGS = $(CURDIR)/build-asan/sanitizer-report
asan:
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAVRO_SANITIZE=ON -DZAVRO_TESTS=ON
	cmake --build build-asan -j $(JOBS)
	rm -f $(SANITIZER_LOGS).*
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:log_path=$(SANITIZER_LOGS) \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=$(SANITIZER_LOGS) \
	  ctest --output-on-failure -j $(JOBS); status=$$?; \
	  if ls $(SANITIZER_LOGS).* >/dev/null 2>&1; then cat $(SANITIZER_LOGS).*; status=1; fi; exit $$status

# The libFuzzer targets (clang), each run from its corpus in tests/fuzz/corpus
# with a fixed seed for FUZZ_SECONDS; new inputs go to build-fuzz/found, and
# an input that crashes a target is left there as crash-*.
FUZZ_SECONDS ?= 10
fuzz:
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZAVRO_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The Windows build from Linux: `make windows` cross-compiles with mingw-w64
# into build-windows/ (the programs that build for Windows so far, and the
# test programs); `make windows-test` runs the test programs under Wine
# through ctest, in a Wine prefix of its own made for the run. Both install
# their Debian packages as root with apt-get, else stop naming them. The
# prefix is whole only once its server has ended and written the registry:
# before that, cmake/wine-run.sh would take it for unmade and boot a prefix
# of its own for every test. Then one server, and the system's processes it
# starts, stay for the whole run, begun here with no output of a test: one
# that a test's program began would hold that test's output open for as
# long as other tests kept it, and ctest would wait for it to its timeout.
WINDOWS_BUILD ?= build-windows
WINDOWS_TOOLS = x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix \
                x86_64-w64-mingw32-gcc-posix:mingw-w64 /usr/src/googletest/CMakeLists.txt:googletest
WINDOWS_TEST_TOOLS = wine:wine /usr/lib/wine/wine64:wine64 tmux:tmux
# The programs that link for Windows.
WINDOWS_PROGRAMS = zavro zavro-cmd console-demo

windows-deps:
	@sh mk/install-missing.sh --needed $(WINDOWS_TOOLS) $(if $(WITH_WINE),$(WINDOWS_TEST_TOOLS))

windows: windows-deps
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAVRO_TESTS=ON \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@echo "built for Windows in $(WINDOWS_BUILD):" $(addsuffix .exe,$(WINDOWS_PROGRAMS)) "and the test programs"

windows-test:
	$(MAKE) --no-print-directory windows WITH_WINE=1
	@prefix=$$(mktemp -d "$${TMPDIR:-/tmp}/zavro-wine.XXXXXX"); \
	export WINEPREFIX="$$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="; unset DISPLAY WAYLAND_DISPLAY; \
	wine wineboot -i >/dev/null 2>&1; wineserver -w; \
	wineserver -p >/dev/null 2>&1; wine cmd /c exit >/dev/null 2>&1 </dev/null; \
	( cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS) ); status=$$?; \
	wineserver -k >/dev/null 2>&1; rm -rf "$$prefix"; exit $$status

# The first frame of 10,000 entries and a Down key, the Windows build under
# Wine beside the Linux build on the same folder (bench/wine/compare.sh).
windows-bench: $(BUILD)/build.ninja
	$(MAKE) --no-print-directory windows WITH_WINE=1
	cmake --build $(BUILD) -j $(JOBS) --target bench-frame
	bench/wine/compare.sh $(BUILD) $(WINDOWS_BUILD)

clean:
	rm -rf build build-asan build-fuzz build-windows
