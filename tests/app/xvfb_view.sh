#!/bin/sh
# Runs on the X server that xvfb-run started: starts the program with a
# drawing named on its command line, waits for its main window, dumps the
# window (xwd) once the drawing is painted, then asks the program to
# end. Usage: xvfb_view.sh <executable> <drawing> <result file> <dump file>
exe="$1"
drawing="$2"
out="$3"
dump="$4"
. "$(dirname "$0")/xvfb_idle.sh"
beacon_start "$out.idle"
"$exe" "$drawing" >"$out.log" 2>&1 &
pid=$!
win=""
i=0
while [ "$i" -lt 200 ]; do
  win=$(xwininfo -root -tree 2>/dev/null | grep '"Halvorine' | awk '{print $1}' | head -n 1)
  [ -n "$win" ] && break
  i=$((i + 1))
  sleep 0.05
done
echo "window=$win" >"$out"
if [ -n "$win" ]; then
  # Once the program is idle its drawing is painted.
  step=paint
  idle
  xwd -silent -id "$win" >"$dump" 2>>"$out.log"
  echo "dump=$?" >>"$out"
fi
kill -TERM "$pid"
wait "$pid"
echo "exit=$?" >>"$out"
