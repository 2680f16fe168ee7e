#!/usr/bin/env bash
# Idle cost of a surface in process against the same surface in a process of its own:
# voluntary context switches (wake-ups) per second and CPU time of zorrefapp and of its bridge
# processes, over SECONDS after a 4 s start. SURFACE osc: without and with a feedback client
# (one /set_surface from 127.0.0.1 asking for all feedback, sent to a UDP sink on loopback).
# SURFACE mackie: the Mackie surface's main unit on loopback UDP with no unit at the far end
# (its port open, the unit asked for every 2 s, nothing answering).
# Usage: bench/bridge/idle-cost.sh [EXE (default build/default/bin/zorrefapp)] [SECONDS (20)]
#        [OSC PORT (39231)] [SURFACE (osc|mackie)]
set -euo pipefail
exe=${1:-build/default/bin/zorrefapp}; secs=${2:-20}; port=${3:-39231}; surface=${4:-osc}
feedbackPort=$((port + 1))
case "$surface" in
  osc) id=zor.osc.surface; clients=(none feedback); device=() ;;
  mackie)
    id=zor.mackie.surface; clients=(none)
    device=(--activate "$id" --device-settings
            "$id=order=main;rate=0;main.transport=udp;main.local=127.0.0.1:$((port + 2));main.remote=127.0.0.1:$((port + 3))") ;;
  *) echo "unknown surface '$surface' (osc, mackie)" >&2; exit 2 ;;
esac
work=$(mktemp -d)
sink=
app=
cleanup() {
  [ -n "$sink" ] && kill "$sink" 2>/dev/null || true
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# pid voluntary-switches cpu-ns, one line per process (its threads summed)
snap() {
  local pids="$1 $(pgrep -P "$1" | tr '\n' ' ')"
  for p in $pids; do
    local v=0 c=0
    for t in /proc/$p/task/*; do
      v=$((v + $(awk '/^voluntary_ctxt/{print $2}' "$t/status" 2>/dev/null || echo 0)))
      c=$((c + $(awk '{print $1}' "$t/schedstat" 2>/dev/null || echo 0)))
    done
    echo "$p $v $c"
  done | sort
}

run() { # mode client
  local mode=$1 client=$2 prefs="$work/prefs-$1-$2"
  local extra=()
  [ "$mode" = isolated ] && extra=(--isolate "$id")
  "$exe" --prefs "$prefs" --osc-port "$port" --seconds $((secs + 8)) "${device[@]}" "${extra[@]}" > "$work/out" 2>&1 &
  app=$!
  sleep 2
  if [ "$client" = feedback ]; then
    python3 -c "import socket;s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM);s.bind(('127.0.0.1',$feedbackPort))
while True: s.recv(65536)" &
    sink=$!
    oscsend 127.0.0.1 "$port" /set_surface iiiiiii 8 31 8191 0 0 0 "$feedbackPort"
  fi
  sleep 2
  snap "$app" > "$work/before"
  sleep "$secs"
  snap "$app" > "$work/after"
  join "$work/before" "$work/after" | awk -v s="$secs" -v app="$app" -v label="$surface $mode/$client" '
    { d = $4 - $2; c = $5 - $3; total += d; cpu += c
      if ($1 == app) { ad = d; ac = c } else { bd += d; bc += c } }
    END { printf "%-24s app %8.1f wake-ups/s %6.3f%%  bridge %8.1f wake-ups/s %6.3f%%  total %8.1f wake-ups/s %6.3f%% of one core\n",
                 label, ad / s, ac / 1e7 / s, bd / s, bc / 1e7 / s, total / s, cpu / 1e7 / s }'
  kill -INT "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=
  if [ -n "$sink" ]; then kill "$sink" 2>/dev/null || true; wait "$sink" 2>/dev/null || true; sink=; fi
}

for client in "${clients[@]}"; do
  run in-process "$client"
  run isolated "$client"
done
