#!/usr/bin/env bash
# scripts/pictures.sh — renders every picture in docs/pictures from the current code: the
# panels as the headless renderer draws them (the same pixels the X11 backend puts on the
# screen), and a screenshot of zorrefapp --window on a private Xvfb with a session running.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/docs/pictures"
bin="$root/build/default/bin"
"$root/scripts/build.sh" default >/dev/null
mkdir -p "$out"

# The panels, from the tests that drive them (over the fixture modules the build made).
export ZOR_FIXTURE_DIR="$root/build/default/fixtures" ZOR_PLUGIN_DIR="$root/build/default/plugins"
ZOR_PICTURE_DIR="$out" "$bin/test_ui_config" --gtest_filter='*RendersThePanels' --gtest_brief=1 >/dev/null
ZOR_PICTURES_DIR="$out" "$bin/test_ui_assign" --gtest_filter='AssignmentDialogPicture.*' --gtest_brief=1 >/dev/null
ZOR_PICTURE_DIR="$out" "$bin/test_osc" --gtest_filter='OscSettingsDialogTest.RendersTheDialog' --gtest_brief=1 >/dev/null
ZOR_PICTURE_DIR="$out" "$bin/test_mackie_settings_dialog" --gtest_filter='MackieSettingsDialogTest.RendersTheDialog' --gtest_brief=1 >/dev/null
ZOR_PICTURE_DIR="$out" "$bin/test_midi_settings_dialog" --gtest_filter='MidiSettingsDialogTest.RendersTheDialog' --gtest_brief=1 >/dev/null
ZOR_PICTURE_DIR="$out" "$bin/test_web_settings_dialog" --gtest_filter='WebSettingsDialogTest.RendersTheDialog' --gtest_brief=1 >/dev/null

# The main window on a real X server.
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
exec 3>&-
export DISPLAY=":$(tr -d '\n' <"$work/display")"
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/plugins"
cp "$root/build/default/plugins/osc.mcsrf" "$work/plugins/"
osc() { oscsend 127.0.0.1 "$port" "$@"; }
# One session: the application on the screen (scale $1), a few moves from an OSC client, a
# screenshot into $2.
session() {
  ZORUI_SCALE="$1" "$bin/zorrefapp" --window --prefs "$work/prefs" --plugins "$work/plugins" --osc-port "$port" \
    --seconds 30 >"$work/app.txt" 2>&1 &
  app_pid=$!
  window=$(xdotool search --sync --onlyvisible --name '^zorrefapp$' | head -1)
  osc /set_surface iiiiiii 8 0 0 0 0 0 0
  osc /strip/fader if 1 0.62
  osc /strip/fader if 2 0.35
  osc /strip/fader if 4 0.9
  osc /strip/mute ii 3 1
  osc /strip/solo ii 5 1
  osc /strip/recenable ii 2 1
  osc /strip/select ii 4 1
  osc /button i 1
  osc /transport_play
  sleep 1.5
  import -window "$window" "$out/$2"
  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=""
}
session 1 zorrefapp-window.png
# A high-density screen: everything twice the size, drawn at that size.
session 2 zorrefapp-window-2x.png
echo "pictures written to $out"
