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
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_SANITIZE="$sanitize" >/dev/null
cmake --build "$root/$dir" -- -k 0 ${NINJA_FLAGS:-}
