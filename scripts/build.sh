#!/usr/bin/env bash
# scripts/build.sh [default|asan|tsan] — configures and builds one build tree under build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-default}
case "$config" in
  default) dir=build/default; sanitize="" ;;
  asan)    dir=build/asan;    sanitize=address ;;
  tsan)    dir=build/tsan;    sanitize=thread ;;
  *) echo "unknown configuration '$config' (default, asan, tsan)" >&2; exit 2 ;;
esac
"$root/scripts/install-deps.sh"
flags=()
# Sanitizer trees exist to run tests: -O1 with line tables builds far faster than -O2 -g and
# still gives symbolised reports; their benchmarks are not built.
[ -n "$sanitize" ] && flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1")
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_SANITIZE="$sanitize" "${flags[@]}" >/dev/null
targets=()
if [ "$config" = tsan ]; then
  # ThreadSanitizer runs only the tests labelled "threads" (each test is named after its
  # executable), so only those executables and what they depend on are built.
  mapfile -t targets < <(ctest --test-dir "$root/$dir" -N -L threads | sed -n 's/^ *Test *#[0-9]*: *//p')
  [ ${#targets[@]} -gt 0 ] || targets=(all)
fi
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$root/$dir" --target "${targets[@]}" -- -k 0 ${NINJA_FLAGS:-}
else
  cmake --build "$root/$dir" -- -k 0 ${NINJA_FLAGS:-}
fi
