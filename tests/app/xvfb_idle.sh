# The idle signal of the program under test, shared by the Xvfb drivers
# (see platform/window/idlebeacon.h). Source it, call beacon_start before
# the program starts, then idle after each input, with $win (the program's
# main window), $pid (its process) and $out (the result file) set.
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
