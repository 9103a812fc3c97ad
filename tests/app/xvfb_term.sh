#!/bin/sh
# Runs on the X server that xvfb-run started: starts the program on a file
# it cannot open, waits for its message box beside the main window, sends
# SIGTERM and writes whether (and how) the program ended into a result file.
# Usage: xvfb_term.sh <executable> <file to open> <result file>
exe="$1"
file="$2"
out="$3"
. "$(dirname "$0")/xvfb_idle.sh"
beacon_start "$out.idle"
"$exe" "$file" >"$out.log" 2>&1 &
pid=$!
windows=0
i=0
while [ "$i" -lt 200 ]; do
  windows=$(xwininfo -root -tree 2>/dev/null | grep -c '"Halvorine": (')
  [ "$windows" -ge 2 ] && break
  i=$((i + 1))
  sleep 0.05
done
echo "windows=$windows" >"$out"
# The box's own loop runs before the request comes.
win=$(xwininfo -root -tree 2>/dev/null | grep '"Halvorine": (' | awk '{print $1}' | head -n 1)
step=box
idle
kill -TERM "$pid"
i=0
while [ "$i" -lt 100 ] && kill -0 "$pid" 2>/dev/null; do
  i=$((i + 1))
  sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
  echo "ended=no" >>"$out"
  kill -KILL "$pid"
  wait "$pid"
else
  wait "$pid"
  echo "ended=yes" >>"$out"
  echo "exit=$?" >>"$out"
fi
