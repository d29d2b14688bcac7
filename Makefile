# The two commands of the README are `make run` and `make test`; the other targets are their pieces.
SHELL := /bin/bash
ROOT := $(abspath .)
BUILD := $(ROOT)/build
# The service address the desktop host and its packaged UI are built for: where `make run` starts it.
KORVEL_LISTEN ?= 127.0.0.1:8080
API_BASE ?= http://$(KORVEL_LISTEN)
# A separate host build, pointed at the port its end-to-end test starts the service on.
E2E_HOST_PORT ?= 47811
CMAKE_GEN := -G Ninja
# Compiler cache: the builds here (release, sanitizers, thread sanitizer, fuzzing, host) and other checkouts
# of the tree share compiled objects. Paths are taken relative to the tree, so a second checkout hits too.
ifneq ($(shell command -v ccache),)
CMAKE_GEN += -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR := $(ROOT)
export CCACHE_NOHASHDIR := true
export CCACHE_MAXSIZE ?= 12G
endif

.PHONY: run run-cluster run-turn test deps server server-test ui-web ui-host host host-e2e-build host-test \
        lint test-server test-server-pg test-cluster server-tsan test-server-tsan test-conformance test-ui test-bench test-e2e \
        test-host format fuzz fuzz-build fuzz-realtime fuzz-http bench-realtime bench-realtime-generator bench-api \
        bench-api-messages bench-cluster bench-host bench-conversation

run: deps server ui-web host
	scripts/run.sh

# The service as two nodes on PostgreSQL and Redis behind HAProxy, on this machine (README: "Cluster").
run-cluster: deps server ui-web
	scripts/run_cluster.sh

# A TURN server for calls across networks, sharing KORVEL_TURN_SECRET with the service.
run-turn: deps
	scripts/run_turn.sh

test: deps
	scripts/test.sh

deps:
	scripts/deps.sh

server:
	cmake -S server -B $(BUILD)/server $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
	  -DKORVEL_LAYER_CHECKS=OFF
	cmake --build $(BUILD)/server

server-test:
	cmake -S server -B $(BUILD)/server-test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKORVEL_SANITIZE=ON -DBUILD_TESTING=ON
	cmake --build $(BUILD)/server-test

ui-web:
	cd ui && VITE_API_BASE= npx vite build --outDir dist --emptyOutDir

# $(1): build dir suffix, $(2): service address baked in, $(3): more CMake settings
define build_host
	cd ui && VITE_API_BASE=$(2) npx vite build --outDir $(BUILD)/ui-$(1) --emptyOutDir
	cmake -S host -B $(BUILD)/$(1) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
	  -DKORVEL_UI_DIST=$(BUILD)/ui-$(1) -DKORVEL_API_BASE=$(2) $(3)
	cmake --build $(BUILD)/$(1)
endef

host:
	$(call build_host,host,$(API_BASE))

# The end-to-end build updates from the service it is tested against, and trusts a throw-away release key
# whose secret half its tests sign their releases with.
E2E_UPDATE_KEY := $(BUILD)/e2e-update-key
$(E2E_UPDATE_KEY)/public.txt:
	mkdir -p $(E2E_UPDATE_KEY)
	minisign -G -W -f -p $(E2E_UPDATE_KEY)/public.key -s $(E2E_UPDATE_KEY)/secret.key >/dev/null
	base64 -w0 $(E2E_UPDATE_KEY)/public.key > $@

host-e2e-build: $(E2E_UPDATE_KEY)/public.txt
	$(call build_host,host-e2e,http://127.0.0.1:$(E2E_HOST_PORT),\
	  -DKORVEL_UPDATE_URL=http://127.0.0.1:$(E2E_HOST_PORT)/korvel-updates/latest.json \
	  -DKORVEL_UPDATE_KEY_FILE=$(E2E_UPDATE_KEY)/public.txt)

# Unit tests of the host's commands, with sanitizers; the web view is not built here.
host-test:
	cmake -S host -B $(BUILD)/host-test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKORVEL_SANITIZE=ON \
	  -DKORVEL_BUILD_APP=OFF -DBUILD_TESTING=ON
	cmake --build $(BUILD)/host-test

lint:
	scripts/lint.sh

format:
	clang-format -i $$(git ls-files 'server/*.cpp' 'server/*.h' 'host/*.cpp' 'host/*.h' 'bench/*.cpp' 'bench/*.h')
	cd ui && npx prettier --write . && cd ../tests/e2e && npx prettier --write . --config ../../ui/.prettierrc.json

# This reporter repeats every failing test at the end of its output, where a CI log's tail shows it.
NODE_TEST_FLAGS := --test-reporter=spec

# Test processes run side by side: each test starts its own service on a free port with its own files, and
# most of a test's time is spent waiting for answers, so more processes than cores keep the cores busy.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 2 )))

test-server: server-test
	cd $(BUILD)/server-test && ctest --output-on-failure -j $(TEST_JOBS)
	KORVEL_SERVER_BIN=$(BUILD)/server-test/korvel-server node --test $(NODE_TEST_FLAGS) --test-timeout=120000 server/tests/realtime/

# The store tests again, on a throw-away PostgreSQL cluster: every store passes the same tests on both.
STORE_TESTS := ^(AccountStoreTest|SignInFactorStoreTest|ConversationStore|ActivityStore|DemoSeed|MeetRoomStore|StoreTransactions|EventsAfterCommit|ModuleMigrationsTest|ModuleList|TaskStore|CallLog)
# Two nodes on PostgreSQL and Redis behind HAProxy, one killed mid-stream (server/tests/cluster/).
test-cluster: server-test
	KORVEL_SERVER_BIN=$(BUILD)/server-test/korvel-server node --test $(NODE_TEST_FLAGS) --test-timeout=180000 server/tests/cluster/

test-server-pg: server-test
	scripts/test_postgres.sh $(BUILD)/server-test '$(STORE_TESTS)'

# The service under the thread sanitizer: the integration tests and the realtime tests, which run it with several
# I/O threads and blocking pools at once. The memory-bound tests are left out: the sanitizer's shadow memory
# makes the process's size say nothing about what it holds.
TSAN_REALTIME_TESTS := $(filter-out %/limits.test.mjs,$(wildcard server/tests/realtime/*.test.mjs))
server-tsan:
	cmake -S server -B $(BUILD)/server-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKORVEL_SANITIZE=ON \
	  -DKORVEL_SANITIZERS=thread -DBUILD_TESTING=ON
	cmake --build $(BUILD)/server-tsan --target korvel-server korvel-integration-tests

test-server-tsan: server-tsan
	cd $(BUILD)/server-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure -j $(TEST_JOBS) -R '^(ServiceTest|HostileInput|SignInLimits|AcceptFailures|Startup|SessionExpiry)'
	TSAN_OPTIONS="halt_on_error=1" KORVEL_SERVER_BIN=$(BUILD)/server-tsan/korvel-server \
	  node --test $(NODE_TEST_FLAGS) $(TSAN_REALTIME_TESTS)

# The public Engine.IO / Socket.IO protocol test suites against the conformance mode; they are
# downloaded once into the build folder and take the fixed port 3000 while they run.
test-conformance: server-test
	server/tests/conformance/run.sh $(BUILD)/server-test/korvel-server $(BUILD)/conformance-suites

# The realtime decoders and the HTTP request parser under libFuzzer for FUZZ_SECONDS each; the corpora they
# grow are kept in the build folder.
FUZZ_SECONDS ?= 20
FUZZ_BUILD := $(BUILD)/server-fuzz
fuzz-build:
	cmake -S server -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DKORVEL_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) --target realtime-decoders-fuzz http-request-fuzz

fuzz-realtime: fuzz-build
	mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/realtime-decoders-fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 $(FUZZ_BUILD)/corpus

fuzz-http: fuzz-build
	mkdir -p $(FUZZ_BUILD)/http-corpus
	$(FUZZ_BUILD)/http-request-fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=40000 \
	  $(FUZZ_BUILD)/http-corpus server/tests/fuzz/http-seeds

fuzz: fuzz-realtime fuzz-http

# The realtime load benchmark against the release build; not part of `make test` (minutes, and the figures
# only mean something on an otherwise idle machine). BENCH_ARGS passes options to bench/realtime/run.mjs.
bench-realtime: server bench-realtime-generator
	node bench/realtime/run.mjs --korvel $(BUILD)/server/korvel-server \
	  --native-worker $(BUILD)/bench-realtime-native/korvel-load-worker $(BENCH_ARGS)

# The benchmark's native load generator (C++, raw WebSockets), and its tests: the packet reading, and the
# worker driven over its stdio against a scripted server.
bench-realtime-generator:
	cmake -S bench/realtime/native -B $(BUILD)/bench-realtime-native $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/bench-realtime-native
	cd $(BUILD)/bench-realtime-native && ctest --output-on-failure
	KORVEL_LOAD_WORKER=$(BUILD)/bench-realtime-native/korvel-load-worker node --test $(NODE_TEST_FLAGS) bench/realtime/native/tests/

# The API benchmark: the conversation list on the release build beside a Fastify + PostgreSQL reference;
# not part of `make test` either. BENCH_ARGS passes options to bench/api/run.mjs.
bench-api: server
	node bench/api/run.mjs --korvel $(BUILD)/server/korvel-server $(BENCH_ARGS)

# The same for the message endpoints (a page, the search, send to delivery); options to bench/api/messages.mjs.
bench-api-messages: server
	node bench/api/messages.mjs --korvel $(BUILD)/server/korvel-server $(BENCH_ARGS)

# What a second node buys: realtime on one node against two behind HAProxy, and the profile request on
# SQLite against PostgreSQL; not part of `make test`. BENCH_ARGS passes options to bench/cluster/run.mjs.
bench-cluster: server bench-realtime-generator
	node bench/cluster/run.mjs --korvel $(BUILD)/server/korvel-server \
	  --native-worker $(BUILD)/bench-realtime-native/korvel-load-worker $(BENCH_ARGS)

# Start-up time and idle memory of the desktop host on a throw-away desktop; figures in bench/README.md.
bench-host: host-e2e-build server
	bench/host/run.sh $(BUILD)/host-e2e/korvel $(BUILD)/server/korvel-server $(E2E_HOST_PORT)

# Scrolling a conversation of 10 000 messages in the built UI; figures in bench/README.md.
bench-conversation: ui-web
	node bench/conversation/measure.mjs

test-ui:
	cd ui && npx vitest run

# The API benchmark's own load generator: its phases stay bounded whatever the side under load does.
test-bench:
	node --test $(NODE_TEST_FLAGS) bench/api/tests/

# The screens' tests run against the optimised service people run: its code is already exercised under the
# sanitizers by the service tests, and the lighter service leaves the two browsers the machine's cores.
test-e2e: server ui-web
	cd tests/e2e && KORVEL_SERVER_BIN=$(BUILD)/server/korvel-server KORVEL_WEB_ROOT=$(ROOT)/ui/dist \
	  npx playwright test

test-host: host-test host-e2e-build server
	cd $(BUILD)/host-test && ctest --output-on-failure
	KORVEL_E2E_UPDATE_KEY=$(E2E_UPDATE_KEY)/secret.key \
	  tests/e2e/host/run.sh $(BUILD)/host-e2e/korvel $(BUILD)/server/korvel-server $(E2E_HOST_PORT)
