#!/bin/sh
# Two copies of the program on one X server (Xvfb, openbox) and one session
# bus (the caller's DBUS_SESSION_BUS_ADDRESS): the first opens drawing A,
# the second drawing B. The driver activates each copy's main window with
# xdotool and asks /Halvorine/ActiveDocument (at the name
# "Halvorine.Document") for its entity count, then closes the active copy's
# drawing (Ctrl+F4) and asks again. After each input it waits for the idle
# signal of both copies (xvfb_idle.sh); an answer that follows a change of
# the name's owner is awaited on the bus, never for a fixed time.
# Usage: xvfb_twocopies.sh <executable> <result file> <drawing A> <drawing B>
# with HALV_COUNT_A and HALV_COUNT_B the drawings' entity counts.
# Results: window.a/b, pid.a/b, then for each step <step>.count (the entity
# count the active document answered, or the bus's error) and <step>.owner
# (the pid of the copy that holds the name), and done=1.
exe="$1"
out="$2"
drawing_a="$3"
drawing_b="$4"
. "$(dirname "$0")/xvfb_idle.sh"
: >"$out"
start_xserver 1280x1024x24
start_openbox

# Waits until the window has the keyboard focus.
wait_focus() {
  j=0
  while [ "$j" -lt 500 ] && [ "$(xdotool getwindowfocus 2>/dev/null)" != "$1" ]; do
    j=$((j + 1))
    sleep 0.02
  done
}
# Starts one copy (a or b) on its drawing, with a beacon file of its own,
# and waits until openbox has taken over its main window and the copy is idle.
start_copy() {
  beacon_start "$out.idle.$1"
  "$exe" "$2" >"$out.log.$1" 2>&1 &
  eval "pid_$1=$!"
  eval "beacon_$1=$beacon"
  pid=$(eval echo "\$pid_$1")
  win=$(main_window "$pid")
  eval "win_$1=$win"
  echo "window.$1=$win" >>"$out"
  echo "pid.$1=$pid" >>"$out"
  [ -n "$win" ] || return 1
  j=0
  while [ "$j" -lt 500 ] && ! xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; do
    j=$((j + 1))
    sleep 0.02
  done
  # The new window asks for the focus as it shows: once the window manager
  # has given it, no late request of the start-up takes it back from the
  # copy the driver activates next.
  wait_focus "$win"
  step="start.$1"
  idle
}
# Makes copy a or b the one idle() talks to.
use_copy() {
  win=$(eval echo "\$win_$1")
  pid=$(eval echo "\$pid_$1")
  beacon=$(eval echo "\$beacon_$1")
}
# The pid of the copy that holds the active-document name.
name_owner() {
  bus_call --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID Halvorine.Document | sed -n 's/.*uint32 \([0-9]*\).*/\1/p'
}
# Activates copy a or b's main window as a user does: the window comes to
# the top (the copies open in the same place) and gets a click on its status
# bar, where a click does nothing else; the driver waits until the window
# has the keyboard focus and both copies are idle. Under Xvfb the toolkit
# now and then misses a change of the focus between two programs (a focus
# that leaves and comes back at once leaves its program active): when the
# copy has not taken the name within a few seconds, the user clicks the
# other copy and this one again, at most four times more. <step>.tries says how
# many rounds it took.
activate_copy() {
  target=$1
  other=a
  [ "$target" = a ] && other=b
  tries=0
  while [ "$tries" -lt 5 ]; do
    tries=$((tries + 1))
    [ "$tries" -gt 1 ] && click_copy "$other"
    click_copy "$target"
    k=0
    while [ "$k" -lt 400 ] && [ "$(name_owner)" != "$(eval echo "\$pid_$target")" ]; do
      k=$((k + 1))
      sleep 0.02
    done
    [ "$(name_owner)" = "$(eval echo "\$pid_$target")" ] && break
  done
  echo "$step.tries=$tries" >>"$out"
}
click_copy() {
  w=$(eval echo "\$win_$1")
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool windowraise "$w" mousemove --window "$w" $((WIDTH / 2)) $((HEIGHT - 6)) click 1 >/dev/null 2>&1
  wait_focus "$w"
  both_idle
}
# Waits until both copies are idle.
both_idle() {
  use_copy a
  idle
  use_copy b
  idle
}
bus_call() {
  gdbus call --address "$DBUS_SESSION_BUS_ADDRESS" "$@" 2>&1
}
# The active document's entity count as the bus answers it: the first
# answer that is the expected count, or the last one when none is within
# ten seconds (the new owner of the name publishes its drawing once the bus
# has told it, which no input of ours can wait for).
ask_active() {
  expected="$2"
  k=0
  while :; do
    answer=$(bus_call --dest Halvorine.Document --object-path /Halvorine/ActiveDocument \
      --method Halvorine.Document.GetEntityCount | tr -d '\n')
    [ "$answer" = "($expected,)" ] && break
    k=$((k + 1))
    [ "$k" -ge 500 ] && break
    sleep 0.02
  done
  echo "$1.count=$answer" >>"$out"
  echo "$1.owner=$(name_owner)" >>"$out"
}

if start_copy a "$drawing_a" && start_copy b "$drawing_b"; then
  step=activate.a
  activate_copy a
  ask_active activate.a "$HALV_COUNT_A"
  step=activate.b
  activate_copy b
  ask_active activate.b "$HALV_COUNT_B"
  step=close.b
  use_copy b
  idle key ctrl+F4
  use_copy a
  idle
  ask_active close.b "$HALV_COUNT_A"
fi
for c in a b; do
  p=$(eval echo "\$pid_$c")
  [ -n "$p" ] || continue
  # Killed, not asked to end: an exit question would keep it running.
  kill -KILL "$p" 2>/dev/null
  wait "$p" 2>/dev/null
done
echo "done=1" >>"$out"
kill "$wmpid" 2>/dev/null
wait "$wmpid" 2>/dev/null
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
exit 0
