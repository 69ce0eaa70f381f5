# The two everyday commands:
#   make run   install what is missing, build, pack the demo game and play it
#   make test  install what is missing, build, run every test
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/ludrix-pack examples/demo -o $(BUILD)/demo.lxg
	$(BUILD)/ludrix $(BUILD)/demo.lxg $(RUN_FLAGS)

# The tests, then short fixed fuzz runs (Clang, libFuzzer, sanitizers) of the
# load stage, the picture readers, the INI reader, the model files, the
# multiplayer datagrams and the sound decoders over their seeds in
# tests/fuzz/, so a crash fails the test (the sound libraries' complaints
# about damaged files are not shown).
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS ?= 20000
INI_FUZZ_RUNS ?= 5000
MODEL_FUZZ_RUNS ?= 5000
PICTURE_FUZZ_RUNS ?= 5000
MESSAGE_FUZZ_RUNS ?= 5000
SOUND_FUZZ_RUNS ?= 4000

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DLUDRIX_FUZZ=ON -DLUDRIX_TESTS=OFF -DLUDRIX_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target load_fuzzer picture_fuzzer ini_fuzzer model_fuzzer message_fuzzer sound_fuzzer
	rm -rf $(FUZZ_BUILD)/corpus && mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/tests/fuzz/load_fuzzer -runs=$(FUZZ_RUNS) -seed=1 \
	  $(FUZZ_BUILD)/corpus tests/fuzz/corpus
	rm -rf $(FUZZ_BUILD)/picture_corpus && mkdir -p $(FUZZ_BUILD)/picture_corpus
	$(FUZZ_BUILD)/tests/fuzz/picture_fuzzer -runs=$(PICTURE_FUZZ_RUNS) -seed=1 -rss_limit_mb=2048 \
	  $(FUZZ_BUILD)/picture_corpus tests/fuzz/picture_corpus
	rm -rf $(FUZZ_BUILD)/ini_corpus && mkdir -p $(FUZZ_BUILD)/ini_corpus
	$(FUZZ_BUILD)/tests/fuzz/ini_fuzzer -runs=$(INI_FUZZ_RUNS) -seed=1 \
	  $(FUZZ_BUILD)/ini_corpus tests/fuzz/ini_corpus
	rm -rf $(FUZZ_BUILD)/model_corpus && mkdir -p $(FUZZ_BUILD)/model_corpus
	$(FUZZ_BUILD)/tests/fuzz/model_fuzzer -runs=$(MODEL_FUZZ_RUNS) -seed=1 \
	  $(FUZZ_BUILD)/model_corpus tests/fuzz/model_corpus
	rm -rf $(FUZZ_BUILD)/message_corpus && mkdir -p $(FUZZ_BUILD)/message_corpus
	$(FUZZ_BUILD)/tests/fuzz/message_fuzzer -runs=$(MESSAGE_FUZZ_RUNS) -seed=1 \
	  $(FUZZ_BUILD)/message_corpus tests/fuzz/message_corpus
	rm -rf $(FUZZ_BUILD)/sound_corpus && mkdir -p $(FUZZ_BUILD)/sound_corpus
	$(FUZZ_BUILD)/tests/fuzz/sound_fuzzer -runs=$(SOUND_FUZZ_RUNS) -seed=1 -close_fd_mask=2 \
	  $(FUZZ_BUILD)/sound_corpus tests/fuzz/sound_corpus

clean:
	rm -rf $(BUILD)
