#!/usr/bin/env bash
# scripts/fuzz.sh — builds the libFuzzer targets (tests/fuzz/*_fuzz.cpp) with clang, ASan and
# UBSan in build/fuzz, then runs each for ZOR_FUZZ_SECONDS (default 30) on a copy of its seed
# corpus (tests/fuzz/corpus/<name>/, <name> with or without the _fuzz suffix), so the seeds in
# the repository stay as they are. Any finding (crash, sanitizer report, leak, timeout) makes
# the script exit non-zero; the reproducer lands in build/fuzz/findings/<target>/.
# ZOR_FUZZ_BUILD_DIR chooses another build tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${ZOR_FUZZ_BUILD_DIR:-$root/build/fuzz}
seconds=${ZOR_FUZZ_SECONDS:-30}

"$root/scripts/install-deps.sh"

sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
link="-fsanitize=address,undefined"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZOR_FUZZ=ON -DZOR_BUILD_TESTS=OFF -DZOR_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" -DCMAKE_MODULE_LINKER_FLAGS="$link" \
  >/dev/null
cmake --build "$dir" --target zor_fuzz_targets -- ${NINJA_FLAGS:-}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
work=
# The corpus copy goes also when the run is interrupted.
trap '[ -z "$work" ] || rm -rf "$work"' EXIT
shopt -s nullglob
targets=("$dir"/bin/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets were built" >&2
  exit 1
fi
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  base=${name%_fuzz}
  work=$(mktemp -d "${TMPDIR:-/tmp}/zor-fuzz-$name-XXXXXX")
  for seeds in "$root/tests/fuzz/corpus/$base" "$root/tests/fuzz/corpus/$name"; do
    [ -d "$seeds" ] && cp -R "$seeds/." "$work/"
  done
  findings="$dir/findings/$name"
  mkdir -p "$findings"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$findings/")
  [ -f "$root/tests/fuzz/$name.dict" ] && args+=(-dict="$root/tests/fuzz/$name.dict")
  echo "=== fuzz: $name for ${seconds}s"
  if ! "$exe" "${args[@]}" "$work"; then
    echo "=== fuzz: $name FOUND A PROBLEM (reproducer in $findings)" >&2
    status=1
  fi
  rm -rf "$work"
  work=
done
exit $status
