#!/usr/bin/env bash
# Fuzzes the scene loader with libFuzzer for a while (default 60 s), in its own clang build
# tree (build/fuzz). Not run by ./dev: start it by hand.
#   tests/platform/scene/fuzz/run-fuzz.sh [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../../.." && pwd)"
build="$root/build/fuzz"
seconds="${1:-60}"

command -v clang++ >/dev/null || { echo "run-fuzz: clang++ is not installed; nothing to do" >&2; exit 0; }
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Debug -DWR_SANITIZE=ON -DWR_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null  # coverage in the libraries too
fi
cmake --build "$build" --target fuzz_scene_loader

# Seeds: the test scenes and every malformed file; findings go to build/fuzz/corpus.
corpus="$build/corpus"
mkdir -p "$corpus"
cp "$here"/seeds/*.json "$here"/../data/*.json "$here"/../malformed/*.json "$corpus"/
cd "$build"
ASAN_OPTIONS=detect_leaks=1 "$build/bin/fuzz_scene_loader" "$corpus" -max_total_time="$seconds" -max_len=8192 -timeout=10
