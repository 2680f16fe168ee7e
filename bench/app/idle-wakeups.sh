#!/usr/bin/env bash
# Idle cost of zorrefapp with the OSC surface connected: context switches (voluntary +
# involuntary) per second of each thread and of the whole process, and CPU time from
# schedstat, over SECONDS after a 4 s start.
# With CLIENT "feedback", an oscdump listener asks for feedback (/set_surface, feedback 83, to
# its own port) before the count starts; "none" (the default) has no client at all.
# Usage: bench/app/idle-wakeups.sh [EXE (default build/default/bin/zorrefapp)] [SECONDS (30)] [OSC PORT (39219)] [CLIENT]
set -euo pipefail
exe=${1:-build/default/bin/zorrefapp}; secs=${2:-30}; port=${3:-39219}; client=${4:-none}
work=$(mktemp -d)
dump=
trap '[ -n "$dump" ] && kill "$dump" 2>/dev/null; rm -rf "$work"' EXIT
"$exe" --prefs "$work/prefs" --osc-port "$port" --seconds $((secs + 8)) > "$work/out" 2>&1 &
pid=$!
sleep 3
if [ "$client" = feedback ]; then
  oscdump -L $((port + 1)) > "$work/dump" 2>&1 &
  dump=$!
  sleep 0.3
  oscsend 127.0.0.1 "$port" /set_surface iiiiiii 8 0 83 0 0 0 $((port + 1))
fi
sleep 1
snap() {
  for t in /proc/$pid/task/*; do
    echo "$(basename "$t") $(awk '/^voluntary_ctxt/{v=$2}/^nonvoluntary_ctxt/{n=$2}END{print v+n}' "$t/status") $(awk '{print $1}' "$t/schedstat")"
  done | sort
}
snap > "$work/before"
sleep "$secs"
snap > "$work/after"
join "$work/before" "$work/after" | awk -v s="$secs" '
  { d = $4 - $2; c = $5 - $3; total += d; cpu += c
    if (d > 0) printf "  thread %-8s %7.1f wake-ups/s  cpu %.3f%%\n", $1, d / s, c / 1e7 / s }
  END { printf "process  %7.1f wake-ups/s  cpu %.3f%% of one core\n", total / s, cpu / 1e7 / s }'
wait "$pid" || true
