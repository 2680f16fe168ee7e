#!/usr/bin/env bash
# Installed use, as an application developer and a plug-in author meet it: installs the
# default build to a temporary prefix, builds examples/ out of tree against it alone (a copy
# outside the source tree, so no header can come from here), runs them with the installed
# OSC surface over loopback, builds the Debian package and runs zorrefapp from an unpacked
# root, and checks that the guides show exactly the example files.
# Needs the default build (scripts/build.sh default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/default
[ -f "$build/build.ninja" ] || { echo "check-install: build the default tree first" >&2; exit 2; }

work=$(mktemp -d /tmp/zor-install-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "check-install: $*" >&2
  for f in "$work"/*.txt; do [ -f "$f" ] && { echo "--- $(basename "$f")"; cat "$f"; }; done >&2
  exit 1
}
# Waits (bounded) until file contains text.
wait_for() {
  local file=$1 text=$2
  for _ in $(seq 100); do
    grep -qF -- "$text" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# The UDP port process pid has bound (it bound port 0 and the system chose), 0 while none.
udp_port_of() {
  local link inode hex
  for fd in /proc/"$1"/fd/*; do
    link=$(readlink "$fd" 2>/dev/null) || continue
    [[ $link == socket:\[*\] ]] || continue
    inode=${link#socket:[}
    inode=${inode%]}
    hex=$(awk -v ino="$inode" 'NR > 1 && $10 == ino { split($2, a, ":"); print a[2]; exit }' /proc/net/udp /proc/net/udp6)
    [ -n "$hex" ] && { echo $((16#$hex)); return; }
  done
  echo 0
}

prefix=$work/prefix
echo "--- install to a temporary prefix"
{
  # [install]
  cmake --install "$build" --prefix "$prefix"
  # [install end]
} >"$work/install.txt"
cp -r "$root/examples" "$work/src"
# Settings of every program below go to $work; nothing reads or writes the real home.
export HOME=$work/home
unset XDG_CONFIG_HOME

echo "--- build the examples against it"
"$work/src/build-examples.sh" "$prefix" "$work/out" >"$work/build.txt" 2>&1 || fail "the examples did not build"
# The library through pkg-config as well: one file against the installed headers.
printf '#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>\nint main() { return &zorcontrolsurfacehost::ControlSurfacePluginHost::GetInstance() ? 0 : 1; }\n' >"$work/pc.cpp"
# shellcheck disable=SC2046
g++ -std=c++20 -o "$work/pc" "$work/pc.cpp" $(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs zorcontrolsurfacehost) \
  -Wl,-rpath,"$prefix/lib" || fail "pkg-config build of the library failed"
# Only EntryPoint leaves a plug-in built by zor_add_plugin.
exported=$(nm -D --defined-only "$work/out/kit-plugin/minimal.mcsrf" | awk '{print $3}')
[ "$exported" = EntryPoint ] || fail "the kit plug-in exports more than EntryPoint: $exported"

echo "--- run them: the examples and the installed OSC surface in one application"
plugins=$work/plugins
mkdir -p "$plugins"
cp "$work/out/kit-plugin/minimal.mcsrf" "$work/out/c-plugin/example_surface.mcsrf" "$prefix/lib/zorcontrolsurfacehost/plugins/osc.mcsrf" "$plugins/"
"$prefix/bin/zorrefapp" --prefs "$work/prefs0" --list-devices >"$work/installed-list.txt" 2>&1 ||
  fail "installed zorrefapp --list-devices failed"
grep -q "^zor.osc.surface" "$work/installed-list.txt" || fail "installed zorrefapp does not find its OSC surface"
# The guide lists the reference application's commands from this file.
"$prefix/bin/zorrefapp" --list-commands | diff -u "$work/src/refapp-commands.txt" - ||
  fail "examples/refapp-commands.txt is not what zorrefapp --list-commands prints"

# zorrefapp writes a settings file (same library, same format) with every device active and
# the OSC surface on any free port ("auto": it says which when it listens); the example
# application starts from it. No port is picked here for a child to take later.
"$prefix/bin/zorrefapp" --prefs "$work/prefs" --plugins "$plugins" --osc-port auto \
  --activate com.example.csurface --activate com.example.minimal --list-devices >"$work/list.txt" 2>&1 ||
  fail "zorrefapp could not activate the example plug-ins"
[ "$(grep -c 'active	loaded' "$work/list.txt")" -eq 3 ] || fail "not every plug-in loaded"

oscdump -L 0 >"$work/dump.txt" 2>&1 &
dump=$!
pids+=($dump)
"$work/out/embed/minimal_embed" --osc-port auto "$plugins" "$work/prefs" 60 >"$work/embed.txt" 2>&1 &
embed=$!
pids+=($embed)
dump_port=0
for _ in $(seq 100); do
  dump_port=$(udp_port_of "$dump")
  [ "$dump_port" -ne 0 ] && break
  sleep 0.1
done
[ "$dump_port" -ne 0 ] || fail "oscdump bound no port"
wait_for "$work/embed.txt" "OSC surface: listening on 127.0.0.1:" || fail "the OSC surface did not listen"
osc_port=$(sed -n 's/^OSC surface: listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/embed.txt" | tail -1)
# Both example plug-ins press Play once connected; every surface hears it back.
wait_for "$work/embed.txt" "example-c: play lamp on" || fail "the C plug-in's Play did not come back"
wait_for "$work/embed.txt" "minimal: play lamp on" || fail "the kit plug-in's Play did not come back"
# The OSC surface: feedback to oscdump, then Stop from an OSC client, seen by the host and
# every surface.
for _ in $(seq 50); do
  oscsend 127.0.0.1 "$osc_port" /set_surface iiiiiii 8 0 16 0 0 0 "$dump_port" # master section: transport
  grep -qF "/transport_play i 1" "$work/dump.txt" && break
  sleep 0.1
done
grep -qF "/transport_play i 1" "$work/dump.txt" || fail "the OSC surface did not report Play"
oscsend 127.0.0.1 "$osc_port" /transport_stop
wait_for "$work/embed.txt" "host: stop" || fail "Stop over OSC did not reach the application"
wait_for "$work/embed.txt" "example-c: stop lamp on" || fail "the C plug-in did not hear Stop"
wait_for "$work/dump.txt" "/transport_stop i 1" || fail "the OSC surface did not report Stop"
kill -INT "$embed"
wait "$embed" || fail "minimal_embed did not shut down cleanly"
grep -q "shut down" "$work/embed.txt" || fail "minimal_embed did not shut down"

echo "--- the C plug-in's user button runs a command of the reference application"
"$prefix/bin/zorrefapp" --prefs "$work/prefs-buttons" --plugins "$plugins" --osc-port auto \
  --activate com.example.csurface --assign-button button1=transport.gotoEnd --seconds 1 >"$work/buttons.txt" 2>&1 ||
  fail "zorrefapp with the C plug-in failed"
grep -qF "example-c: button1 runs transport.gotoEnd" "$work/buttons.txt" || fail "the button did not run its command"
grep -qF "last command: transport.gotoEnd" "$work/buttons.txt" || fail "the application did not run the button's command"

echo "--- the Debian package"
(cd "$build" && cpack >/dev/null) || fail "cpack failed"
deb=$(ls "$build"/package/zorcontrolsurfacehost_*.deb)
dpkg-deb -f "$deb" Depends | grep -q liblo7 || fail "the package does not depend on liblo7"
dpkg -x "$deb" "$work/debroot"
"$work/debroot/usr/bin/zorrefapp" --prefs "$work/prefs-deb" --list-devices >"$work/deb.txt" 2>&1 ||
  fail "zorrefapp from the package failed"
grep -q "^zor.osc.surface" "$work/deb.txt" || fail "zorrefapp from the package does not find its OSC surface"

echo "--- the project as a subdirectory of another"
mkdir -p "$work/outer"
cat >"$work/outer/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(outer LANGUAGES C CXX)
add_subdirectory("$root" zor)
add_executable(outer_app main.cpp)
target_link_libraries(outer_app PRIVATE zorcontrolsurfacehost::zorcontrolsurfacehost)
EOF
echo 'int main() { return 0; }' >"$work/outer/main.cpp"
cmake -S "$work/outer" -B "$work/b-outer" -G Ninja >"$work/outer.txt" 2>&1 || fail "add_subdirectory configure failed"
cmake --build "$work/b-outer" --target pkbroker >>"$work/outer.txt" 2>&1 || fail "add_subdirectory build failed"

echo "--- the guides show the example files"
"$root/scripts/check-guides.sh" || fail "a guide and its example differ"
echo "installed use: ok"
