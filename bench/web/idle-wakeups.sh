#!/usr/bin/env bash
# Idle cost of the browser surface: zorrefapp's voluntary context switches per second over
# SECONDS with the surface active and no page open, then with one page open (a WebSocket
# held idle, as an open page that nobody touches is).
# Usage: bench/web/idle-wakeups.sh [EXE (default build/default/bin/zorrefapp)] [SECONDS (20)]
set -euo pipefail
exe=${1:-build/default/bin/zorrefapp}; secs=${2:-20}
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

switches() { awk '/^voluntary_ctxt/{s+=$2}END{print s}' /proc/"$1"/task/*/status; }

run() { # $1: with a page (1) or not (0)
  local port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  rm -rf "$work/prefs"
  "$exe" --prefs "$work/prefs" --activate zor.web.surface --device-settings "zor.web.surface=port=$port" \
    --seconds $((secs + 10)) > "$work/out" 2>&1 &
  local app=$!; pids+=("$app")
  sleep 3
  if [ "$1" = 1 ]; then
    python3 - "$port" $((secs + 5)) <<'PY' &
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.sendall(b"GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          b"Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n")
s.settimeout(0.5)
end = time.time() + float(sys.argv[2])
while time.time() < end:
    try:
        if not s.recv(65536):
            break
    except socket.timeout:
        pass
PY
    pids+=($!)
    sleep 1
  fi
  local before after
  before=$(switches "$app"); sleep "$secs"; after=$(switches "$app")
  kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true
  echo "scale=1; ($after - $before) / $secs" | bc
}

none=$(run 0)
one=$(run 1)
echo "zorrefapp voluntary context switches/s: no page $none, one open page $one"
echo "ratio: $(echo "scale=3; $one / $none" | bc)"
