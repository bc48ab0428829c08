#!/usr/bin/env bash
# Process-level tests of the desktop program in a real X session with a window manager and a
# session bus of their own. CTest runs each case as:
#   xvfb-run -a dbus-run-session -- window_process_test.sh CASE PROGRAM
set -uo pipefail

case_name="$1"
program="$2"
bus_name=com.brantwell.kelvora.SingleInstance
object_path=/com/brantwell/kelvora/SingleInstance

home="$(mktemp -d /tmp/kelvora-process-XXXXXX)"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
export KELVORA_LOG=info
openbox >/dev/null 2>&1 &
wm=$!
pids=()
# The portals the program's start wakes on this session bus inherit the bus's output, which is the
# test's: left running they would keep CTest waiting for the end of that output until its time-out.
stop_bus_portals() {
  local name owner
  for name in org.freedesktop.portal.Documents org.freedesktop.portal.Desktop; do
    owner="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | awk '/uint32/ {print $2}')"
    [ -n "$owner" ] && kill "$owner" 2>/dev/null
  done
}
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  kill "$wm" 2>/dev/null
  stop_bus_portals
  rm -rf "$home"
}
trap cleanup EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# Starts the program; sets $pid, $window and $log.
launch() {
  log="$home/run-$RANDOM.log"
  "$program" "$@" >"$log" 2>&1 &
  pid=$!
  pids+=("$pid")
  window="$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name '^Kelvora$' | head -1)"
  [ -n "$window" ] || { echo "no window appeared"; cat "$log"; exit 1; }
  sleep 1  # let the window manager settle the window
}

# Waits up to 30 s for $pid to end; sets $status.
wait_exit() {
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then status=timeout; else wait "$pid"; status=$?; fi
}

name_owned() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$bus_name" | grep -q true
}
name_free() { ! name_owned; }
hidden() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
not_hidden() { ! hidden; }
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
minimize() {
  xdotool windowminimize --sync "$window"
  check "the window is minimised" settle hidden
}
# Closes the window as a user would (the window manager's Alt+F4), once it has the focus.
close_window() {
  for _ in 1 2 3; do
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    settle active
    xdotool key --clearmodifiers alt+F4
    for _ in $(seq 30); do xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 || return 0; sleep 0.1; done
  done
}
settle() { for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done; return 1; }

case "$case_name" in
  opens-frameless)
    launch
    check "the window is 1200 x 800" bash -c "xdotool getwindowgeometry '$window' | grep -q 'Geometry: 1200x800'"
    check "the window has no frame" bash -c "xprop -id '$window' _NET_FRAME_EXTENTS | grep -q '= 0, 0, 0, 0'"
    check "the window asks for no decorations" bash -c "xprop -id '$window' _MOTIF_WM_HINTS | grep -q '= 0x2, 0x0'"
    check "the window carries the 32 x 32 icon" bash -c "xprop -id '$window' _NET_WM_ICON | head -1 | grep -q 'Icon (32 x 32)'"
    check "the instance owns the bus name" name_owned
    close_window
    wait_exit
    check "closing the window ends with status 0 (got $status)" [ "$status" = 0 ]
    check "the exit handlers ran" grep -q "released $bus_name" "$log"
    check "the bus name is free again" name_free ;;

  second-launch)
    launch
    first_pid=$pid first_window=$window first_log=$log
    minimize
    "$program" --some-file.txt deep-link >"$home/second.log" 2>&1
    second=$?
    check "a second launch exits with status 0 (got $second)" [ "$second" = 0 ]
    check "a second launch opens no window" [ "$(xdotool search --onlyvisible --name '^Kelvora$' | wc -l)" = 1 ]
    check "the first window is restored" settle not_hidden
    check "the first window has the focus" settle active

    minimize
    gdbus call --session --dest "$bus_name" --object-path "$object_path" \
      --method org.SingleInstance.DBus.ExecuteCallback "['kelvora']" "/" >/dev/null
    check "ExecuteCallback over the bus raises the window" settle not_hidden

    pid=$first_pid
    kill -TERM "$pid"
    wait_exit
    check "the first instance ends with status 0 on request (got $status)" [ "$status" = 0 ]
    check "the first instance released its name" grep -q "released $bus_name" "$first_log"
    launch
    check "a new launch becomes the first instance at once" name_owned
    close_window
    wait_exit ;;

  context-failure)
    KELVORA_TEST_FAIL_CONTEXT=1 "$program" >"$home/out.log" 2>"$home/err.log"
    status=$?
    check "a failed context build exits with status 101 (got $status)" [ "$status" = 101 ]
    check "it writes exactly one line" [ "$(wc -l <"$home/err.log")" = 1 ]
    check "the line says the context panicked" grep -q "generated application context panicked during creation" "$home/err.log"
    check "no window was opened" bash -c "! xdotool search --name '^Kelvora$' >/dev/null 2>&1"
    check "the bus name is not held" name_free ;;

  resize-and-move)
    # No system frame: the border is ours to resize from, and the page's title bar moves the window.
    launch
    sleep 2  # the page's title bar is drawn
    geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
    drag() {  # drag FROM_X FROM_Y TO_X TO_Y
      xdotool mousemove "$1" "$2"; sleep 0.2; xdotool mousedown 1; sleep 0.4
      xdotool mousemove $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 )); sleep 0.2
      xdotool mousemove "$3" "$4"; sleep 0.3; xdotool mouseup 1; sleep 0.5
    }
    # Each gesture is measured against the geometry it started from. A miss is not tried again
    # here: CTest runs a failed process test once more, the only retry.
    widened() {
      geometry
      local from_width=$WIDTH
      drag $((X + WIDTH - 2)) $((Y + 400)) $((X + WIDTH + 100)) $((Y + 400))
      geometry
      [ "$WIDTH" -ge $((from_width + 80)) ]
    }
    moved() {
      geometry
      local from_x=$X from_y=$Y
      drag $((X + 300)) $((Y + 20)) $((X + 420)) $((Y + 140))
      geometry
      [ "$X" -ge $((from_x + 100)) -a "$Y" -ge $((from_y + 100)) ]
    }
    check "dragging the right border widens the window" widened
    check "dragging the title bar moves the window" moved
    close_window
    wait_exit ;;

  unreachable-bus)
    # A bus address with no daemon behind it: start anyway, without single-instance protection.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus-here"
    launch
    first_pid=$pid
    launch
    check "a second copy starts too" [ "$(xdotool search --onlyvisible --name '^Kelvora$' | wc -l)" = 2 ]
    kill -TERM "$first_pid" "$pid"
    wait_exit
    check "it ends normally on request (got $status)" [ "$status" = 0 ] ;;

  *) echo "unknown case $case_name"; exit 2 ;;
esac

[ "$failures" = 0 ]
