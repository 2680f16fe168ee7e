#!/bin/sh
# Builds the examples out of tree against an installed package, into OUT.
#   examples/build-examples.sh PREFIX OUT
set -eu
PREFIX=$(cd "$1" && pwd)
OUT=$2
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
cd "$(dirname "$0")"

# [embed]
cmake -S embed -B "$OUT/embed" -DCMAKE_PREFIX_PATH="$PREFIX"
cmake --build "$OUT/embed"
# [embed end]

# [kit]
cmake -S kit-plugin -B "$OUT/kit-plugin" -DCMAKE_PREFIX_PATH="$PREFIX"
cmake --build "$OUT/kit-plugin"
# [kit end]

# [qt]
cmake -S qt-host -B "$OUT/qt-host" -DCMAKE_PREFIX_PATH="$PREFIX"
cmake --build "$OUT/qt-host"
# [qt end]

# [c]
mkdir -p "$OUT/c-plugin"
# pkg-config files are in lib/<multiarch triplet>/pkgconfig on Debian, else in lib/pkgconfig.
PKG_CONFIG_PATH=$(printf '%s:' "$PREFIX"/lib/*/pkgconfig "$PREFIX"/lib/pkgconfig) make -C c-plugin OUT="$OUT/c-plugin"
# [c end]
