#!/bin/sh
# Runs on the X server that xvfb-run started: starts the program, finds its
# main window, asks the program to end (a termination request becomes File
# Exit posted to the main frame) and writes what it saw into a result file.
# Usage: xvfb_run.sh <executable> <result file>
exe="$1"
out="$2"
. "$(dirname "$0")/xvfb_idle.sh"
beacon_start "$out.idle"
"$exe" >"$out.log" 2>&1 &
pid=$!
win=""
i=0
while [ "$i" -lt 200 ]; do
  win=$(xwininfo -root -tree 2>/dev/null | grep '"Halvorine": (' | awk '{print $1}' | head -n 1)
  [ -n "$win" ] && break
  i=$((i + 1))
  sleep 0.05
done
echo "window=$win" >"$out"
echo "started=$pid" >>"$out"
if [ -n "$win" ]; then
  # The program reaches its message loop before it is asked to end.
  step=start
  idle
  echo "pid=$(xprop -id "$win" _NET_WM_PID | awk '{print $3}')" >>"$out"
  echo "class=$(xprop -id "$win" WM_CLASS | cut -d= -f2)" >>"$out"
  echo "map=$(xwininfo -id "$win" | awk '/Map State/ {print $3}')" >>"$out"
fi
kill -TERM "$pid"
wait "$pid"
echo "exit=$?" >>"$out"
