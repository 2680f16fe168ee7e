#!/usr/bin/env bash
# The main job: builds the project and runs the reference program on embedded defaults.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" default >/dev/null
exec "$root/build/default/bin/zorrefapp" "$@"
