#!/bin/sh
# Starts an X server of its own (Xvfb, on the first free display, which it
# picks itself, so that tests running side by side never share one), then
# the program (with a window manager first when asked), drives the program
# with xdotool through a list of steps and writes what it saw into a result
# file. A drawing named in HALV_XVFB_DRAWING is given to the program on its
# command line.
# After every step the driver waits for the program's idle signal: it sets
# the main window's role to a fresh token in the same xdotool call as the
# step's input, and the program writes that token into the beacon file
# (HALV_IDLE_BEACON) once it has handled the input and all it led to
# (platform/window/idlebeacon.h). Nothing waits for a fixed time.
# Usage: xvfb_keys.sh <screen WxHxD> <executable> <result file> <dump prefix> <wm: openbox|none> <step>...
# Steps:
#   key:<keys>      xdotool key names ("ctrl+n", "alt+o s")
#   press:<keys>    the same keys without waiting for the program to be idle
#                   after them (input that starts long work a later step
#                   interrupts)
#   click:<x>,<y>   a left click at a point of the main window
#   rclick:<x>,<y>  a right click at a point of the main window
#   dblclick:<x>,<y> a double click at a point of the main window
#   wheel:<x>,<y>,<n> n turns of the wheel downwards at a point of the main window
#   size:<w>x<h>    makes the main window that size
#   focus           gives the main window the keyboard focus (without a window
#                   manager nothing else does, and input is live only then)
#   move:<x>,<y>    moves the pointer to a point of the main window
#   type:<text>     types the text into whatever has the focus
#   wait:<seconds>  lets the program finish what it does (the number is
#                   kept for old step lists: it waits for the idle signal)
#   shiftclick:<x>,<y> a left click with Shift held
#   down:<x>,<y>    presses the left button there (move: drags, up releases)
#   up              releases the left button
#   drag:<x>,<y>,<tx>,<ty> presses the left button at (x, y), moves off it at
#                   once, holds it half a second, moves to (tx, ty) and
#                   releases it there (a button dragged out of its bar)
#   hold:<key>      holds a key down (ctrl, shift) until release:<key>
#   release:<key>   lets it go
#   cliptargets:<name> writes <name>= the clipboard's types, blank-separated
#   clippng:<name>  writes the clipboard's image/png to <dump prefix>.<name>.png
#   cliptext:<text> puts the text (printf escapes) on the clipboard by xclip
#   cliptextout:<name> writes <name>= the clipboard's text (one line)
#   popupmove:<x>,<y> moves the program's first shown window other than the
#                   main window (a floating box) to that point of the screen
#   popupsize:<w>x<h> makes the program's first shown window other than the
#                   main window that size, as the user pulling its edge does
#   popupclick:<fx>,<fy> a left click in that window at fx, fy thousandths of
#                   its width and height (a place its layout fixes whatever
#                   its font's size)
#   waitwindow:<name> waits (up to 20 s) until a window of the program whose
#                   title matches the expression shows, gives it the keyboard
#                   focus (as "focus" does for the main window) and writes
#                   <name>=shown or <name>=missing; it does not wait for the
#                   program to be idle (the window may belong to long work)
#   waitpopup       waits (up to 20 s) until the program shows a window
#                   besides the main window (a tool tip the window system
#                   shows after the pointer rests), then for the idle signal
#   waitfile:<path> waits (up to 60 s) until the file exists (another process
#                   of the test wrote it), then for the idle signal
#   seewindow:<title> waits (up to 20 s) until the program shows a window of
#                   that title (an expression), then gives the main window
#                   the keyboard focus; it does not wait for the program to
#                   be idle (the window may belong to long work, which a
#                   later press: step interrupts)
#   term            sends the program SIGTERM (the session's request to end),
#                   waits (up to 20 s) until it shows a window besides the
#                   main window (the question it asks) or has ended, then
#                   for the idle signal
#   owners:<name>   writes <name>= for each shown window of the program other
#                   than the main window, "main" when the window manager is
#                   told it belongs to the main window (transient for it),
#                   else "none", blank-separated
#   stacking:<name> writes <name>= for each shown window of the program other
#                   than the main window, "above" when the window manager
#                   stacks it above the main window, else "below" ("unknown"
#                   without a window manager's stacking list), blank-separated
#   client:<action> runs the automation client data/automation_windows.py
#                   with the action on the bus of DBUS_SESSION_BUS_ADDRESS
#                   (its key=value lines go into the results)
#   screen:<name>   dumps the whole screen (dialogs included) to
#                   <dump prefix>.<name>.xwd
#   shot:<name>     dumps the main window to <dump prefix>.<name>.xwd and writes
#                   <name>.title (the main window's title), <name>.window
#                   (its x y width height on the screen) and <name>.popups
#                   (the other windows of the program shown, x y width height each)
screen="$1"
exe="$2"
out="$3"
prefix="$4"
wm="$5"
shift 5
. "$(dirname "$0")/xvfb_idle.sh"
: >"$out"
beacon_start "$out.idle"
start_xserver "$screen"
if [ "$wm" = "openbox" ]; then
  start_openbox
fi
if [ -n "$HALV_XVFB_DRAWING" ]; then
  "$exe" "$HALV_XVFB_DRAWING" >"$out.log" 2>&1 &
else
  "$exe" >"$out.log" 2>&1 &
fi
pid=$!
win=$(main_window "$pid")
echo "window=$win" >>"$out"
# xdotool types a character the keyboard map lacks by binding it to a spare
# key for one press and taking the binding back at once: the program may read
# that press only after the binding is gone and lose the character. So every
# character beyond ASCII gets a spare key of its own before the typing, for
# the rest of the run, and the program takes the new map before the first key.
bound_characters=" "
bind_characters() {
  bound=0
  for code in $(python3 -c 'import sys; print(" ".join(str(ord(c)) for c in dict.fromkeys(sys.argv[1]) if ord(c) > 127))' "$1"); do
    case "$bound_characters" in *" $code "*) continue ;; esac
    free=$(xmodmap -pke | awk '$1 == "keycode" && $2 > 8 && NF == 3 { print $2; exit }')
    [ -n "$free" ] || break
    xmodmap -e "keycode $free = $(printf 'U%04X U%04X' "$code" "$code")"
    bound_characters="$bound_characters$code "
    bound=1
  done
  [ "$bound" -eq 1 ] && idle
  return 0
}
geometry() {
  xdotool getwindowgeometry --shell "$1" | awk -F= '/^(X|Y|WIDTH|HEIGHT)=/ {printf "%s ", $2}'
}
if [ -n "$win" ]; then
  # A window manager takes the window over on its own time: the steps begin
  # once it has (it marks the window with WM_STATE and its frame's extents).
  if [ "$wm" = "openbox" ]; then
    j=0
    while [ "$j" -lt 500 ] && ! xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; do
      j=$((j + 1))
      sleep 0.02
    done
  fi
  # The program reaches its message loop and shows its first drawing.
  step=start
  idle
  for step in "$@"; do
    arg="${step#*:}"
    case "$step" in
      key:*)
        # One key at a time; after Alt and a letter, until its menu shows
        # (a busy machine may take a while), so that the next key reaches it.
        for k in $arg; do
          idle key "$k"
        done
        ;;
      press:*)
        for k in $arg; do
          xdotool key "$k"
        done
        ;;
      click:*)
        # As a hand does it: the pointer gets there (the program may move it
        # onto the snap grid as it follows), then the button.
        idle mousemove --window "$win" "${arg%,*}" "${arg#*,}"
        idle click 1
        ;;
      rclick:*)
        idle mousemove --window "$win" "${arg%,*}" "${arg#*,}"
        idle click 3
        ;;
      dblclick:*)
        # The pointer is there first (and whatever the program does on a
        # move is done); then both clicks in one burst, so that their times
        # stay within the window system's double-click time and the program
        # cannot move the pointer between them, however busy the machine is
        # (a short pause between them, as a hand leaves it).
        idle mousemove --window "$win" "${arg%,*}" "${arg#*,}"
        idle click --repeat 2 --delay 30 1
        ;;
      wheel:*)
        x="${arg%%,*}"
        rest="${arg#*,}"
        idle mousemove --window "$win" "$x" "${rest%,*}" click --repeat "${rest#*,}" --delay 40 5
        ;;
      focus)
        xdotool windowfocus --sync "$win" 2>>"$out.log" || xdotool windowfocus "$win"
        idle
        ;;
      move:*)
        idle mousemove --window "$win" "${arg%,*}" "${arg#*,}"
        ;;
      type:*)
        # "type" takes every word after it as text, so the idle call is its
        # own; xdotool's exit waits until the server has taken its input.
        bind_characters "$arg"
        xdotool type --delay 30 "$arg"
        idle
        ;;
      wait:*)
        idle
        ;;
      size:*)
        idle windowsize "$win" "${arg%x*}" "${arg#*x}"
        ;;
      shiftclick:*)
        idle mousemove --window "$win" "${arg%,*}" "${arg#*,}"
        idle keydown shift click 1 keyup shift
        ;;
      down:*)
        idle mousemove --window "$win" "${arg%,*}" "${arg#*,}"
        idle mousedown 1
        ;;
      up)
        idle mouseup 1
        ;;
      drag:*)
        from="${arg%,*,*}"
        to="${arg#*,*,}"
        # Press and move off in one go, before a held button's own timer
        # could open its fly-out; the hold is part of the gesture (a press
        # held past the window system's drag time starts a drag).
        idle mousemove --window "$win" "${from%,*}" "${from#*,}" mousedown 1 \
          mousemove --window "$win" "${from%,*}" $((${from#*,} + 40))
        sleep 0.6
        idle mousemove --window "$win" "${to%,*}" "${to#*,}"
        idle mouseup 1
        ;;
      hold:*)
        idle keydown "$arg"
        ;;
      release:*)
        idle keyup "$arg"
        ;;
      cliptargets:*)
        echo "$arg=$(xclip -selection clipboard -t TARGETS -o 2>>"$out.log" | tr '\n' ' ')" >>"$out"
        ;;
      clippng:*)
        xclip -selection clipboard -t image/png -o >"$prefix.$arg.png" 2>>"$out.log"
        ;;
      cliptextout:*)
        echo "$arg=$(xclip -selection clipboard -o 2>>"$out.log" | tr '\n' ' ')" >>"$out"
        ;;
      cliptext:*)
        # xclip keeps serving the selection from the background until the
        # X server ends.
        printf '%b' "$arg" | xclip -selection clipboard -i >/dev/null 2>>"$out.log"
        # xclip owns the selection once it forks into the background.
        j=0
        while [ "$j" -lt 500 ] && ! xclip -selection clipboard -o >/dev/null 2>&1; do
          j=$((j + 1))
          sleep 0.02
        done
        idle
        ;;
      popupmove:*)
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
          if [ "$w" != "$win" ]; then
            xdotool windowmove "$w" "${arg%,*}" "${arg#*,}"
            break
          fi
        done
        idle
        ;;
      popupsize:*)
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
          if [ "$w" != "$win" ]; then
            idle windowsize "$w" "${arg%x*}" "${arg#*x}"
            break
          fi
        done
        ;;
      popupclick:*)
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
          if [ "$w" != "$win" ]; then
            eval "$(xdotool getwindowgeometry --shell "$w")"
            idle mousemove --window "$w" $((WIDTH * ${arg%,*} / 1000)) $((HEIGHT * ${arg#*,} / 1000))
            idle click 1
            break
          fi
        done
        ;;
      waitwindow:*)
        seen=missing
        i=0
        while [ "$i" -lt 400 ]; do
          # Both conditions must hold (xdotool takes either by default).
          shown=$(xdotool search --all --onlyvisible --pid "$pid" --name "$arg" 2>/dev/null | head -n 1)
          if [ -n "$shown" ]; then
            # The keys of the next steps go to it once the server says so.
            timeout 5 xdotool windowfocus --sync "$shown" 2>>"$out.log" || xdotool windowfocus "$shown" 2>>"$out.log"
            seen=shown
            break
          fi
          i=$((i + 1))
          sleep 0.05
        done
        echo "$arg=$seen" >>"$out"
        ;;
      waitpopup)
        j=0
        while [ "$j" -lt 1000 ] && [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -lt 2 ]; do
          j=$((j + 1))
          sleep 0.02
        done
        idle
        ;;
      waitfile:*)
        j=0
        while [ "$j" -lt 3000 ] && [ ! -e "$arg" ]; do
          j=$((j + 1))
          sleep 0.02
        done
        idle
        ;;
      seewindow:*)
        j=0
        while [ "$j" -lt 1000 ] && [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name "$arg" 2>/dev/null)" ]; do
          j=$((j + 1))
          sleep 0.02
        done
        timeout 5 xdotool windowfocus --sync "$win" 2>>"$out.log" || xdotool windowfocus "$win" 2>>"$out.log"
        ;;
      term)
        kill -TERM "$pid"
        # The question it asks shows beside the main window (or it ends).
        j=0
        while [ "$j" -lt 1000 ] && kill -0 "$pid" 2>/dev/null &&
          [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -lt 2 ]; do
          j=$((j + 1))
          sleep 0.02
        done
        idle
        ;;
      owners:*)
        owners=""
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
          [ "$w" = "$win" ] && continue
          for_id=$(xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | awk '/window id/ {print $NF}')
          if [ -n "$for_id" ] && [ "$((for_id))" = "$win" ]; then owners="$owners main"; else owners="$owners none"; fi
        done
        echo "$arg=$owners" >>"$out"
        ;;
      stacking:*)
        # The window manager's list runs from the bottom up.
        order=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/.*# //p' | tr ',' ' ')
        places=""
        main_at=-1
        k=0
        for o in $order; do
          [ "$((o))" = "$win" ] && main_at=$k
          k=$((k + 1))
        done
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
          [ "$w" = "$win" ] && continue
          place=unknown
          k=0
          for o in $order; do
            if [ "$((o))" = "$w" ]; then
              if [ "$main_at" -ge 0 ] && [ "$k" -gt "$main_at" ]; then place=above; else place=below; fi
            fi
            k=$((k + 1))
          done
          places="$places $place"
        done
        echo "$arg=$places" >>"$out"
        ;;
      client:*)
        /usr/bin/python3 "$(dirname "$0")/data/automation_windows.py" "$DBUS_SESSION_BUS_ADDRESS" "$arg" >>"$out" 2>>"$out.log"
        idle
        ;;
      screen:*)
        xwd -silent -root >"$prefix.$arg.xwd" 2>>"$out.log"
        ;;
      shot:*)
        xwd -silent -id "$win" >"$prefix.$arg.xwd" 2>>"$out.log"
        echo "$arg.title=$(xdotool getwindowname "$win")" >>"$out"
        echo "$arg.window=$(geometry "$win")" >>"$out"
        popups=""
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
          [ "$w" = "$win" ] || popups="$popups$(geometry "$w")"
        done
        echo "$arg.popups=$popups" >>"$out"
        ;;
    esac
  done
fi
# An interrupt is the forced end, which asks nothing (a termination request
# of the session would offer unsaved drawings for saving).
kill -INT "$pid"
# A program that does not end within ten seconds is stopped (and its exit
# status shows it), so that no X server is left behind.
i=0
while [ "$i" -lt 100 ] && kill -0 "$pid" 2>/dev/null; do
  i=$((i + 1))
  sleep 0.1
done
kill -KILL "$pid" 2>/dev/null
wait "$pid"
echo "exit=$?" >>"$out"
[ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
kill "$xpid"
wait "$xpid" 2>/dev/null
exit 0
