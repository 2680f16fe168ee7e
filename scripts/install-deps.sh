#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, only when some are missing.
# Idempotent and silent when everything is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libboost-dev libboost-thread-dev libboost-system-dev
  libexpat1-dev libutfcpp-dev
  libcairo2-dev libpango1.0-dev fontconfig fonts-dejavu-core
  liblo-dev liblo-tools
  nlohmann-json3-dev
  chromium chromium-driver python3-selenium
  libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev libxml2-utils
  make dpkg-dev file binutils lintian mmdebstrap
  libxcb1-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev xkb-data
  xvfb xauth xdotool x11-apps x11-utils imagemagick
  qt6-base-dev openbox xclip libx11-data
)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${packages[@]}"; do
  if ! installed "$p"; then
    missing+=("$p")
  fi
done
# The JACK tests need a jackd: either one will do, so an installed jackd2 is never swapped out.
installed jackd1 || installed jackd2 || missing+=(jackd1)
# JACK's headers, from the library that goes with that jackd (the two libraries conflict).
if ! installed libjack-dev && ! installed libjack-jackd2-dev; then
  if installed jackd2; then missing+=(libjack-jackd2-dev); else missing+=(libjack-dev); fi
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends --no-remove "${missing[@]}" >/dev/null
