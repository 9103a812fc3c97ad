# The idle signal of the program under test and the X server the driver
# starts, shared by the Xvfb drivers (see platform/window/idlebeacon.h).
# Source it, call beacon_start before the program starts, then idle after
# each input, with $win (the program's main window), $pid (its process) and
# $out (the result file) set.
#   start_xserver <screen> an X server of the driver's own ($xpid), DISPLAY set
#   start_openbox          the window manager ($wmpid), once it has the screen
#   main_window <pid>      prints the program's shown main window (none
#                          within ten seconds: nothing)
#   beacon_start <file>   the program will write its tokens into the file
#   idle [xdotool command...]
#                         runs the xdotool commands (if any) and then waits
#                         until the program is idle after them; a program
#                         that is not idle within a minute is noted in the
#                         results ("busy.<n>=<step>") and the driver goes on
beacon_start() {
  beacon="$1"
  HALV_IDLE_BEACON="$beacon"
  export HALV_IDLE_BEACON
  tokens=0
}
idle() {
  tokens=$((tokens + 1))
  token="halv-idle-$tokens"
  # The token goes in the same X connection as the input, after it.
  if [ "$#" -gt 0 ]; then
    xdotool "$@" set_window --role "$token" "$win"
  else
    xdotool set_window --role "$token" "$win"
  fi
  j=0
  while [ "$j" -lt 3000 ]; do
    [ "$(cat "$beacon" 2>/dev/null)" = "$token" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    j=$((j + 1))
    sleep 0.02
  done
  echo "busy.$tokens=$step" >>"$out"
}
start_xserver() {
  Xvfb -displayfd 5 -screen 0 "$1" -nolisten tcp -noreset 5>"$out.display" 2>"$out.xvfb.log" &
  xpid=$!
  i=0
  while [ "$i" -lt 200 ] && ! grep -q '[0-9]' "$out.display" 2>/dev/null; do
    i=$((i + 1))
    sleep 0.05
  done
  DISPLAY=":$(head -n 1 "$out.display")"
  export DISPLAY
}
start_openbox() {
  openbox >"$out.wm.log" 2>&1 &
  wmpid=$!
  # Let it take over the screen before the program maps its window.
  i=0
  while [ "$i" -lt 100 ] && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    i=$((i + 1))
    sleep 0.05
  done
}
main_window() {
  i=0
  while [ "$i" -lt 200 ]; do
    found=$(xdotool search --all --onlyvisible --pid "$1" --name '^Halvorine' 2>/dev/null | head -n 1)
    [ -n "$found" ] && break
    i=$((i + 1))
    sleep 0.05
  done
  echo "$found"
}
