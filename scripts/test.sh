#!/usr/bin/env bash
# Runs every test: the default build, then the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the threaded tests under ThreadSanitizer, then each fuzz
# target for ZOR_FUZZ_SECONDS (scripts/fuzz.sh). "install" installs the default build to a
# temporary prefix and builds and runs examples/ and the Debian package against it
# (scripts/check-install.sh).
# ZOR_TEST_CONFIGS="default" runs a subset (space-separated: default install asan tsan fuzz).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
configs=${ZOR_TEST_CONFIGS:-default install asan tsan fuzz}
jobs=$(nproc)

# A sanitizer report must fail the run, not scroll past.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

status=0
for config in $configs; do
  if [ "$config" = fuzz ]; then
    echo "=== fuzz: build and run"
    "$root/scripts/fuzz.sh" || status=1
    continue
  fi
  if [ "$config" = install ]; then
    echo "=== install: examples and package against a temporary prefix"
    "$root/scripts/build.sh" default
    "$root/scripts/check-install.sh" || status=1
    continue
  fi
  echo "=== $config: build"
  "$root/scripts/build.sh" "$config"
  echo "=== $config: test"
  label_args=()
  [ "$config" = tsan ] && label_args=(-L threads)
  if ! ctest --test-dir "$root/build/$config" --output-on-failure -j "$jobs" "${label_args[@]}"; then
    status=1
  fi
done
exit $status
