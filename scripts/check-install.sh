#!/usr/bin/env bash
# Installed use, as an application developer and a plug-in author meet it: installs the
# default build to a temporary prefix, builds examples/ out of tree against it alone (a copy
# outside the source tree, so no header can come from here), runs them with the installed
# OSC surface over loopback, builds the split Debian packages, checks their layout, fields and
# lintian, installs them into a clean root (mmdebstrap, apt resolving their dependencies) where
# the examples build against them and run and a purge leaves nothing, configures the project as
# a parent's subdirectory, and checks that the guides show exactly the example files.
# Needs the default build (scripts/build.sh default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/default
[ -f "$build/build.ninja" ] || { echo "check-install: build the default tree first" >&2; exit 2; }

work=$(mktemp -d /tmp/zor-install-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # Nothing of the clean root may stay mounted when it is removed.
  awk -v w="$work/" 'index($2, w) == 1 { print $2 }' /proc/mounts | sort -r | xargs -r umount -l 2>/dev/null || true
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
# The library folder below the prefix: lib/<multiarch triplet> on Debian.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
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
g++ -std=c++20 -o "$work/pc" "$work/pc.cpp" $(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config --cflags --libs zorcontrolsurfacehost) \
  -Wl,-rpath,"$prefix/$libdir" || fail "pkg-config build of the library failed"
"$work/pc" || fail "the pkg-config build does not run"
# Headers sit below one folder of their own; pkg-config names it and the one library to link.
[ "$(ls "$prefix/include")" = zorcontrolsurfacehost ] || fail "include/ holds more than zorcontrolsurfacehost/: $(ls "$prefix/include")"
pc_libs=$(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config --libs-only-l zorcontrolsurfacehost | xargs)
[ "$pc_libs" = "-lzorcontrolsurfacehost" ] || fail "pkg-config names more than the host library: $pc_libs"
grep -qx "prefix=$prefix" "$prefix/$libdir/pkgconfig/zorcontrolsurfacehost.pc" || fail "the .pc file does not name its prefix"
# Only EntryPoint leaves a plug-in built by zor_add_plugin.
exported=$(nm -D --defined-only "$work/out/kit-plugin/minimal.mcsrf" | awk '{print $3}')
[ "$exported" = EntryPoint ] || fail "the kit plug-in exports more than EntryPoint: $exported"

echo "--- run them: the examples and the installed OSC surface in one application"
plugins=$work/plugins
mkdir -p "$plugins"
cp "$work/out/kit-plugin/minimal.mcsrf" "$work/out/c-plugin/example_surface.mcsrf" "$prefix/$libdir/zorcontrolsurfacehost/plugins/osc.mcsrf" "$plugins/"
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

echo "--- the Qt example under Xvfb with a window manager: panels over its window, its loop in charge"
# First start in a folder of its own: the OSC surface active, the example plug-ins offered by Add.
"$prefix/bin/zorrefapp" --prefs "$work/prefs-qt" --plugins "$plugins" --osc-port auto --list-devices >"$work/qt-list.txt" 2>&1 ||
  fail "zorrefapp could not prepare the Qt example's settings"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/xvfb-display.txt" >"$work/xvfb.txt" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/xvfb-display.txt" ] && break; sleep 0.1; done
display=:$(head -1 "$work/xvfb-display.txt")
[ "$display" != ":" ] || fail "Xvfb did not start"
DISPLAY=$display openbox >"$work/openbox.txt" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  grep -q "window id" <<<"$(DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" && break
  sleep 0.1
done
DISPLAY=$display "$work/out/qt-host/qt_host" --plugins "$plugins" --prefs "$work/prefs-qt" --seconds 120 >"$work/qt.txt" 2>&1 &
qt=$!
pids+=($qt)
wait_for "$work/qt.txt" "qt: connected OSC Control Surface" || fail "the Qt example did not connect the OSC surface"
qt_port=$(sed -n 's/^OSC surface: listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/qt.txt" | tail -1)
qt_window=
for _ in $(seq 100); do
  qt_window=$(DISPLAY=$display xdotool search --name '^Qt Host$' 2>/dev/null | head -1) && [ -n "$qt_window" ] && break
  sleep 0.1
done
[ -n "$qt_window" ] || fail "the Qt example's window did not appear"
# Devices > Control Surfaces... (Ctrl+K): the device list editor, transient for the Qt window and over it.
DISPLAY=$display xdotool windowactivate --sync "$qt_window" key ctrl+k
wait_for "$work/qt.txt" "qt: editor" || fail "the Qt example did not open the device list editor"
editor=$(sed -n 's/^qt: editor \(0x[0-9a-f]*\) opened over.*/\1/p' "$work/qt.txt")
DISPLAY=$display xprop -id "$editor" WM_TRANSIENT_FOR >"$work/qt-transient.txt"
grep -qi "window id # $(printf '0x%x' "$qt_window")\$" "$work/qt-transient.txt" ||
  fail "the editor is not transient for the Qt window: $(cat "$work/qt-transient.txt")"
eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$qt_window" | sed 's/^/Q/')"
eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$editor" | sed 's/^/E/')"
[ "$EX" -ge "$QX" ] && [ "$EY" -ge "$QY" ] && [ $((EX + EWIDTH)) -le $((QX + QWIDTH)) ] &&
  [ $((EY + EHEIGHT)) -le $((QY + QHEIGHT)) ] || fail "the editor ($EX,$EY ${EWIDTH}x$EHEIGHT) is not over the Qt window ($QX,$QY ${QWIDTH}x$QHEIGHT)"
# Add opens the configuration dialog modally (the Add button's centre in the editor's layout).
DISPLAY=$display xdotool mousemove --window "$editor" 241 163 click 1
wait_for "$work/qt.txt" "qt: modal run started" || fail "Add did not open its dialog"
sleep 1 # Qt's own timer goes on ticking meanwhile
# An OSC fader move reaches the Qt slider while the dialog is still open.
oscsend 127.0.0.1 "$qt_port" /strip/fader if 2 0.25
wait_for "$work/qt.txt" "qt: fader 2 = 0.250" || fail "the OSC fader move did not reach the Qt slider"
grep -q "qt: modal run ended" "$work/qt.txt" && fail "the dialog closed before the fader moved"
DISPLAY=$display xdotool key Escape
wait_for "$work/qt.txt" "qt: modal run ended" || fail "Escape did not close the Add dialog"
read -r ticks paints < <(sed -n 's/^qt: modal run ended after \([0-9]*\) timer ticks and \([0-9]*\) repaints/\1 \2/p' "$work/qt.txt")
[ "${ticks:-0}" -ge 5 ] && [ "${paints:-0}" -ge 5 ] ||
  fail "Qt's timer or repaints stood still under the modal dialog ($ticks ticks, $paints repaints)"
DISPLAY=$display xdotool windowactivate --sync "$qt_window" key ctrl+q
wait "$qt" || fail "the Qt example did not shut down cleanly"
grep -q "qt: shut down" "$work/qt.txt" || fail "the Qt example did not shut down"

echo "--- the C plug-in's user button runs a command of the reference application"
"$prefix/bin/zorrefapp" --prefs "$work/prefs-buttons" --plugins "$plugins" --osc-port auto \
  --activate com.example.csurface --assign-button button1=transport.gotoEnd --seconds 1 >"$work/buttons.txt" 2>&1 ||
  fail "zorrefapp with the C plug-in failed"
grep -qF "example-c: button1 runs transport.gotoEnd" "$work/buttons.txt" || fail "the button did not run its command"
grep -qF "last command: transport.gotoEnd" "$work/buttons.txt" || fail "the application did not run the button's command"

echo "--- the Debian packages: split, lintian clean"
rm -rf "$build/package"
(cd "$build" && cpack >"$work/cpack.txt" 2>&1) || fail "cpack failed"
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
debs=()
for name in libzorcontrolsurfacehost0 libzorcontrolsurfacehost-dev zorcontrolsurfacehost-plugins zorrefapp; do
  deb=$(ls "$build"/package/"${name}"_*.deb 2>/dev/null) || fail "no package $name"
  debs+=("$deb")
done
[ "$(ls "$build"/package/*.deb | wc -l)" -eq 4 ] || fail "cpack made other packages: $(ls "$build"/package)"
runtime=${debs[0]} dev=${debs[1]} plugins=${debs[2]} app=${debs[3]}
version=$(dpkg-deb -f "$runtime" Version)
# Checks read a command's whole output first: grep -q on a pipe ends at the first match, the
# writer then dies of SIGPIPE, and pipefail takes that for a failure.
field() { dpkg-deb -f "$1" "$2"; }
files() { dpkg-deb -c "$1" | awk '{print $6}' | grep -v '/$' | sed 's|^\./|/|'; }
# The runtime package: the shared libraries alone (named after their SONAME), an shlibs file for
# packages built against it, the ldconfig trigger and no maintainer script.
[ "$(field "$runtime" Multi-Arch)" = same ] || fail "the runtime package is not Multi-Arch: same"
files "$runtime" | grep -v -e "^/usr/lib/$triplet/lib[a-z0-9_]*\.so\.0" -e "^/usr/share/doc/libzorcontrolsurfacehost0/" &&
  fail "the runtime package holds more than the shared libraries"
dpkg-deb --ctrl-tarfile "$runtime" | tar -t | sed 's|^\./||' | sort | tr '\n' ' ' >"$work/control-files.txt"
[ "$(cat "$work/control-files.txt")" = " control md5sums shlibs triggers " ] ||
  fail "the runtime package's control files: $(cat "$work/control-files.txt")"
grep -qx "activate-noawait ldconfig" <<<"$(dpkg-deb --ctrl-tarfile "$runtime" | tar -xO ./triggers)" || fail "no ldconfig trigger"
for lib in zorcontrolsurfacehost zorcore zorui zorui_x11 quillo pkbroker; do
  grep -qx "lib$lib 0 libzorcontrolsurfacehost0 (>= $version)" <<<"$(dpkg-deb --ctrl-tarfile "$runtime" | tar -xO ./shlibs)" ||
    fail "the shlibs file does not name lib$lib"
done
# The development package: headers below their own folder, namelinks, CMake and pkg-config files.
[ "$(field "$dev" Multi-Arch)" = same ] || fail "the -dev package is not Multi-Arch: same"
grep -qF "libzorcontrolsurfacehost0 (= $version)" <<<"$(field "$dev" Depends)" || fail "-dev does not depend on the runtime"
grep -qF "libboost-dev" <<<"$(field "$dev" Depends)" || fail "-dev does not depend on libboost-dev (its headers include Boost)"
files "$dev" | grep '^/usr/include/' | grep -v '^/usr/include/zorcontrolsurfacehost/' && fail "headers outside include/zorcontrolsurfacehost"
grep -qx "/usr/lib/$triplet/libzorcontrolsurfacehost.so" <<<"$(files "$dev")" || fail "-dev lacks the namelink"
grep -qx "/usr/lib/$triplet/pkgconfig/zorcontrolsurfacehost.pc" <<<"$(files "$dev")" || fail "-dev lacks the .pc file"
# The plug-ins and the application: their dependencies computed by dpkg-shlibdeps.
grep -q "liblo7" <<<"$(field "$plugins" Depends)" || fail "the plug-ins do not depend on liblo7"
grep -qF "libzorcontrolsurfacehost0 (= $version)" <<<"$(field "$plugins" Depends)" || fail "the plug-ins do not depend on the runtime"
grep -qx "/usr/lib/$triplet/zorcontrolsurfacehost/zorsurfacebridge" <<<"$(files "$app")" || fail "the bridge is not in zorrefapp"
for deb in "${debs[@]}"; do
  grep -q . <<<"$(field "$deb" Description | sed -n '2p')" || fail "$(basename "$deb") has no extended description"
  grep -qx "/usr/share/doc/$(field "$deb" Package)/copyright" <<<"$(files "$deb")" || fail "$(basename "$deb") has no copyright file"
done
# lintian: no error. The warning left, suppressed here, and why:
#   initial-upload-closes-no-bugs  the packages are built from the project, not uploaded to
#                                  Debian, so the first changelog entry closes no ITP bug
lintian --tag-display-limit 0 --suppress-tags initial-upload-closes-no-bugs "${debs[@]}" \
  >"$work/lintian.txt" 2>&1 || fail "lintian failed: $(cat "$work/lintian.txt")"
grep -v "^running with root privileges" "$work/lintian.txt" | grep . && fail "lintian reports on the packages"

echo "--- the packages in a clean root: apt resolves them, the examples build, a purge leaves nothing"
# The root comes from the same archive as this machine (its apt sources and release).
. /etc/os-release
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  if [ -s "$f" ]; then sources+=("$f"); fi
done
croot=$work/clean-root
include=g++,cmake,make,pkg-config,$(IFS=,; echo "${debs[*]}")
mmdebstrap --variant=apt --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount \
  --include="$include" "$VERSION_CODENAME" "$croot" "${sources[@]}" </dev/null >"$work/mmdebstrap.txt" 2>&1 ||
  fail "the packages did not install in a clean root: $(tail -20 "$work/mmdebstrap.txt")"
in_root() { chroot "$croot" /usr/bin/env -i HOME=/tmp/home PATH=/usr/bin:/bin:/usr/sbin:/sbin "$@"; }
grep -q "libzorcore.so.0 " <<<"$(in_root ldconfig -p)" || fail "the ldconfig trigger did not register the libraries"
mount -t proc proc "$croot/proc"
installed_files=$(in_root dpkg-query -L libzorcontrolsurfacehost0 libzorcontrolsurfacehost-dev zorcontrolsurfacehost-plugins zorrefapp)
mkdir -p "$croot/tmp/src" "$croot/tmp/home"
cp -r "$root/examples/embed" "$root/examples/kit-plugin" "$root/examples/c-plugin" "$croot/tmp/src/"
cp "$work/pc.cpp" "$croot/tmp/src/"
in_root sh -euc '
  cd /tmp/src
  cmake -S embed -B /tmp/out/embed >/dev/null && cmake --build /tmp/out/embed -j "$(nproc)"
  cmake -S kit-plugin -B /tmp/out/kit-plugin >/dev/null && cmake --build /tmp/out/kit-plugin
  make -C c-plugin OUT=/tmp/out
  g++ -std=c++20 -o /tmp/out/pc pc.cpp $(pkg-config --cflags --libs zorcontrolsurfacehost)
  /tmp/out/pc' >"$work/root-build.txt" 2>&1 || fail "the examples did not build against the installed packages"
in_root zorrefapp --prefs /tmp/prefs --list-devices >"$work/root-refapp.txt" 2>&1 || fail "the installed zorrefapp failed"
grep -q "^zor.osc.surface" "$work/root-refapp.txt" || fail "the installed zorrefapp does not find its OSC surface"
in_root /tmp/out/embed/minimal_embed --osc-port auto "/usr/lib/$triplet/zorcontrolsurfacehost/plugins" /tmp/prefs 1 \
  >"$work/root-embed.txt" 2>&1 || fail "minimal_embed against the installed packages failed"
grep -q "OSC surface: listening on 127.0.0.1:" "$work/root-embed.txt" || fail "minimal_embed did not start the installed OSC surface"
grep -q "shut down" "$work/root-embed.txt" || fail "minimal_embed did not shut down"
umount "$croot/proc"
in_root dpkg --purge zorrefapp zorcontrolsurfacehost-plugins libzorcontrolsurfacehost-dev libzorcontrolsurfacehost0 \
  >"$work/purge.txt" 2>&1 || fail "purge failed"
left=$(while read -r f; do if [ -e "$croot$f" ] && [ ! -d "$croot$f" ]; then echo "$f"; fi; done <<<"$installed_files")
[ -z "$left" ] || fail "the purge left files: $left"
for d in include/zorcontrolsurfacehost lib/$triplet/zorcontrolsurfacehost lib/$triplet/cmake/zorcontrolsurfacehost share/doc/zorrefapp; do
  if [ -e "$croot/usr/$d" ]; then fail "the purge left /usr/$d"; fi
done
grep -q zorcontrolsurfacehost <<<"$(in_root dpkg -l)" && fail "a package is still known to dpkg after the purge"
grep -q "libzorcore.so.0 " <<<"$(in_root ldconfig -p)" && fail "the libraries are still in the ld.so cache after the purge"
rm -rf "$croot"

echo "--- the project as a subdirectory of another, which has targets named osc, mackie, quillo and pkbroker and its own CPack"
mkdir -p "$work/outer"
cat >"$work/outer/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(outer VERSION 3.2.1 LANGUAGES C CXX)
add_library(osc STATIC osc.cpp)
add_library(mackie STATIC osc.cpp)
add_library(quillo STATIC osc.cpp)
add_library(pkbroker STATIC osc.cpp)
add_library(mirvasdk INTERFACE)
add_executable(midi main.cpp)
set(ZOR_LIBRARY_ONLY \${OUTER_ZOR_LIBRARY_ONLY})
add_subdirectory("$root" zor)
add_executable(outer_app main.cpp)
target_link_libraries(outer_app PRIVATE zorcontrolsurfacehost::zorcontrolsurfacehost osc)
set(CPACK_PACKAGE_NAME outer)
set(CPACK_GENERATOR TGZ)
include(CPack)
EOF
echo 'int main() { return 0; }' >"$work/outer/main.cpp"
echo 'int outer_osc() { return 1; }' >"$work/outer/osc.cpp"
for only in OFF ON; do
  b_outer=$work/b-outer-$only
  cmake -S "$work/outer" -B "$b_outer" -G Ninja -DOUTER_ZOR_LIBRARY_ONLY=$only >"$work/outer.txt" 2>&1 ||
    fail "add_subdirectory configure failed (ZOR_LIBRARY_ONLY=$only)"
  grep -q '^set(CPACK_PACKAGE_NAME "outer")' "$b_outer/CPackConfig.cmake" || fail "the parent's CPack configuration was replaced"
  grep -q 'CPACK_DEB_COMPONENT_INSTALL' "$b_outer/CPackConfig.cmake" && fail "the project's CPack settings reached the parent"
  targets=$(cmake --build "$b_outer" --target help | sed -n 's/^\([A-Za-z0-9_.+-]*\): .*/\1/p')
  grep -qx zorcontrolsurfacehost <<<"$targets" || fail "no host library target (ZOR_LIBRARY_ONLY=$only)"
  if [ "$only" = ON ]; then
    for t in zorrefapp zorosc zormackie test_app bench_quillo; do
      grep -qx "$t" <<<"$targets" && fail "ZOR_LIBRARY_ONLY builds $t"
    done
  else
    grep -qx zorosc <<<"$targets" || fail "the OSC plug-in target is missing beside the parent's osc"
  fi
done
cmake --build "$work/b-outer-ON" --target outer_app >>"$work/outer.txt" 2>&1 || fail "add_subdirectory build failed"

echo "--- the guides show the example files"
"$root/scripts/check-guides.sh" || fail "a guide and its example differ"
echo "installed use: ok"
