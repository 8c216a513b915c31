# The two commands that matter: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_SECONDS ?= 60

WEB_BUILD ?= build-web
WEB_PORT ?= 8080
WEB_JOBS ?= $(shell n=$$(nproc); echo $$(( n < 5 ? n : 5 )))

PREFIX ?= /usr/local

.PHONY: install uninstall deps build run test test-asan bench fuzz screenshots kill-test soak format format-check clean sounds \
	web web-serve web-test

deps:
	@bash tools/install-deps.sh

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/stuntlane $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSL_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS) --timeout 900

bench: build
	bash bench/run.sh $(BUILD)

screenshots: build
	bash tools/screenshots.sh $(BUILD)
	bash tools/content_screenshots.sh $(BUILD)

kill-test: build
	python3 tools/kill_test.py --binary $(BUILD)/stuntlane --count 500

soak: build
	cmake -S . -B build-soak -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSL_SANITIZE=ON >/dev/null
	cmake --build build-soak -j$(JOBS) --target stuntlane
	python3 tools/soak.py --binary build-soak/stuntlane --plain-binary $(BUILD)/stuntlane

fuzz: deps
	bash fuzz/run.sh $(FUZZ_SECONDS)

sounds:
	bash tools/install-deps.sh --tools
	bash tools/make_sounds.sh

# The browser build (tools/web/): emscripten and the libraries are installed and built once into
# a cache folder outside the checkout ($$SL_WEB_CACHE, default ~/.cache/stuntlane-web).
web:
	JOBS=$(WEB_JOBS) bash tools/web/build.sh $(WEB_BUILD)

web-serve: web
	python3 tools/web/serve.py $(WEB_BUILD) --port $(WEB_PORT)

web-test:
	JOBS=$(WEB_JOBS) bash tools/web/test.sh $(WEB_BUILD)

FORMAT_FILES = find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \)

format:
	$(FORMAT_FILES) | xargs clang-format -i

# Fails, naming the files, when any differs from .clang-format (`make format` mends them).
format-check:
	@$(FORMAT_FILES) | xargs clang-format --dry-run --Werror 2>&1 | grep -o '^[^: ]*\.\(cpp\|h\):' | sort -u; \
	 $(FORMAT_FILES) | xargs clang-format --dry-run --Werror >/dev/null 2>&1 || \
	 { echo "these files differ from .clang-format: run make format"; exit 1; }

# Installs under $(PREFIX) (DESTDIR=... for packagers); uninstall removes what was installed.
install:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) -j$(JOBS) --target stuntlane
	cmake --install $(BUILD)

uninstall:
	cmake --build $(BUILD) --target uninstall

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD)
