#!/usr/bin/env bash
# Fuzzes the file readers with libFuzzer for a while (default 60 s each), in a clang build
# tree of its own (build/fuzz). Not run by CI: `./dev fuzz [SECONDS] [READER...]` starts it.
#   tests/platform/fuzz/run-fuzz.sh [SECONDS] [READER...]     (readers: scene template input animator settings)
# Each reader starts from its kept corpus (corpus/READER, in the repository), its seeds/ and
# the bundled assets of its kind. At the end the inputs that reach new code are merged into
# corpus/READER (libFuzzer's -merge keeps the smallest set with the same coverage), so each
# session starts where the last one stopped; commit the folder. What the fuzzer finds
# (crash-*, timeout-*, leak-*, oom-*) lands in build/fuzz/findings/READER. Once the fault is
# mended, copy the input into regressions/READER/: the replay test reads it on every run, with
# the seeds and the kept corpus.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="$root/build/fuzz"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
readers=("$@")
[ ${#readers[@]} -gt 0 ] || readers=(scene template input animator settings)

# clang and its libFuzzer are needed here only, never by the build or the tests.
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Debug -DWR_SANITIZE=ON -DWR_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null  # coverage in the libraries too
fi
cmake --build "$build" --target "${readers[@]/#/fuzz_}"

# Where each reader's seeds come from besides its own seeds/ folder.
declare -A extra=(
  [scene]="$root/assets/scenes $root/tests/platform/scene/data $root/tests/platform/scene/malformed"
  [template]="$root/assets/templates $here/templates"
  [input]="$root/assets/playtests"
  [animator]="$root/assets/animators"
  [settings]=""
)
for reader in "${readers[@]}"; do
  corpus="$build/corpus/$reader"
  findings="$build/findings/$reader"
  mkdir -p "$corpus" "$findings"
  # Named after their folders too, so that files of the same name all stay.
  for folder in "$here/corpus/$reader" "$here/seeds/$reader" "$here/regressions/$reader" ${extra[$reader]}; do
    for file in "$folder"/*; do
      [ -f "$file" ] && cp "$file" "$corpus/$(basename "$(dirname "$file")")-$(basename "$file")"
    done
  done
  echo "run-fuzz: $reader for ${seconds} s" >&2
  ASAN_OPTIONS=detect_leaks=1 "$build/bin/fuzz_$reader" "$corpus" -max_total_time="$seconds" -max_len=140000 \
    -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$findings/" -print_final_stats=1 || true
  # The kept corpus becomes the smallest set of inputs with the coverage of all of them.
  kept="$here/corpus/$reader"
  merged="$build/merged/$reader"
  rm -rf "$merged" && mkdir -p "$merged" "$kept"
  ASAN_OPTIONS=detect_leaks=0 "$build/bin/fuzz_$reader" -merge=1 -max_len=140000 -timeout=10 -rss_limit_mb=4096 \
    "$merged" "$kept" "$corpus" >/dev/null 2>&1 && { rm -rf "$kept"; mv "$merged" "$kept"; }
  # Big inputs are grown copies of the bundled files, which seed every session anyway: the
  # repository keeps the small ones.
  find "$kept" -type f -size +32k -delete
  echo "run-fuzz: $reader keeps $(ls "$kept" | wc -l) inputs in ${kept#"$root"/}" >&2
done
ls -l "$build"/findings/*/ 2>/dev/null || true
