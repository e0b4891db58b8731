# Entry points. `make run` and `make test` install what is missing first.
PRESET ?= debug
BUILD_DIR := build/$(PRESET)
XVFB := xvfb-run -a -s "-screen 0 1600x1000x24"

.PHONY: run test build bench bootstrap build-ui build-services build-shell \
        test-shell test-ui test-services test-e2e lint

bootstrap:
	@scripts/bootstrap

build: bootstrap build-ui build-services build-shell

build-ui:
	npm run build -w workspace

build-services:
	npm run build --if-present -w services/cloud -w services/host

# The shell embeds the built UI, so the UI is built first.
build-shell: build-ui
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET)

run: build
	@scripts/run

test: build
	@scripts/test-all

test-shell:
	$(XVFB) ctest --test-dir $(BUILD_DIR) --output-on-failure -j4

test-ui:
	npx vitest run --project client --project workspace

test-services:
	npx vitest run --project cloud --project host

test-e2e:
	npm test -w e2e

lint:
	npx biome check .
	npm run typecheck
	scripts/check-format

bench: build
	@scripts/bench
