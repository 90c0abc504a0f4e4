#!/usr/bin/env bash
# scripts/run-client.sh <build folder> [emulator options]
# Starts the emulator on a free loopback port and the client of
# <build>/nvr-client against it (see run.sh). With NVR_RUN_ONCE=1 (the
# end-to-end test, emulator started with --multich) it logs in, checks that
# the live picture moves between two screenshots, switches the channel, goes
# full screen and back, records a manual clip and finds its file, answers a
# message box over the main window, minimises and restores the main window,
# leaves a box open over the settings sheet, closes the main window with its
# close button and checks that the client ended (exit 0) and "Setting.ini"
# was saved, instead of running on. With NVR_WM=openbox as well, the same runs on a
# desktop with a window manager (openbox on the private Xvfb): the main
# window has the keyboard after the login, is dragged and moved by the
# manager, shows the settings sheet, comes back from the manager's
# minimising, and Alt+F4 ends it (recordings finished, exit 0). With
# --model 830T the run checks the sensor toolbar instead: above the main
# window after the login, after a click on the main window and after
# minimising and restoring it, and (under the manager) neither in the task
# list nor in Alt+Tab; then the client ends.
set -uo pipefail
BUILD=$1; shift
MODEL=626M
for ((i = 1; i < $#; i++)); do [ "${!i}" = --model ] && { j=$((i + 1)); MODEL=${!j}; }; done
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$BUILD" && pwd)
PROGRAM=$BUILD/nvr-client
SCREENS=$BUILD/screens
mkdir -p "$SCREENS" "$BUILD/run-logs"
PIDS=()
cleanup() {
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The login dialog's port field holds at most 9999: a free port below it.
EMU_LOG=$BUILD/run-logs/emulator.log
PORT=
for try in $(shuf -i 2000-9999 -n 20); do
  "$BUILD/emulator/dvr-emulator" --port "$try" "$@" >"$EMU_LOG" 2>&1 &
  pid=$!
  for _ in $(seq 50); do
    grep -q "listening on" "$EMU_LOG" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if grep -q "listening on" "$EMU_LOG"; then PORT=$try; PIDS+=($pid); break; fi
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
done
[ -n "$PORT" ] || { echo "run: the emulator did not start"; cat "$EMU_LOG"; exit 1; }
echo "run: emulator on 127.0.0.1:$PORT"

rm -f "$PROGRAM/Setting.ini"
RECORDS=$BUILD/run-records
rm -rf "$RECORDS" && mkdir -p "$RECORDS"
printf '[Tolvane]\r\nServer Name=127.0.0.1\r\nServerPort=%s\r\nUsername=admin\r\nImage Resolution=0\r\nRecord Path=Z:%s\r\n' \
  "$PORT" "$RECORDS" >"$PROGRAM/Setting.ini"
if [ "${NVR_RUN_ONCE:-0}" = 1 ]; then
  # A snapshot folder where no file can be written (it exists, so the
  # settings sheet's APPLY accepts it): the snapshot button then shows its
  # failure box, which the run answers.
  printf 'Snapshot Path=Z:/proc\r\n' >>"$PROGRAM/Setting.ini"
fi

OWN_X=0
if [ -z "${DISPLAY:-}" ] || [ "${NVR_RUN_ONCE:-0}" = 1 ]; then
  OWN_X=1
  for n in $(seq 90 140); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$BUILD/run-logs/xvfb.log" 2>&1 &
  PIDS+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
  echo "run: Xvfb on $DISPLAY"
fi
WM=${NVR_WM:-}
if [ "$OWN_X" = 1 ] && [ "$WM" = openbox ]; then
  # Debian's openbox with its own default configuration (a home of its own).
  WM_HOME=$BUILD/run-logs/openbox-home
  rm -rf "$WM_HOME" && mkdir -p "$WM_HOME"
  HOME=$WM_HOME XDG_CONFIG_HOME=$WM_HOME/config XDG_CACHE_HOME=$WM_HOME/cache \
    XDG_DATA_HOME=$WM_HOME/data openbox --sm-disable >"$BUILD/run-logs/openbox.log" 2>&1 &
  PIDS+=($!)
  # Managing once it answers for the active window (and a moment to
  # redirect the screen's windows).
  for _ in $(seq 100); do
    xdotool getactivewindow 2>&1 | grep -q "claims not to support" || break
    sleep 0.1
  done
  sleep 1
  echo "run: openbox manages $DISPLAY"
fi

(cd "$PROGRAM" && exec ./nvr-client) >"$BUILD/run-logs/client.log" 2>&1 &
CLIENT=$!
PIDS+=($CLIENT)

if [ "$OWN_X" = 0 ]; then
  echo "run: the login dialog is on $DISPLAY; the password is admin. Ctrl+C ends."
  wait "$CLIENT"
  exit 0
fi

shot() { "$BUILD/tools/nvr-xshot" "$SCREENS/$1.png" && echo "run: screenshot $SCREENS/$1.png"; }
# The login dialog is centred; the pointer over it gives it the keys.
sleep 2
xdotool mousemove 512 384
shot 1-login
# Tab to the password field, type it, Enter connects.
xdotool key Tab
xdotool type --delay 50 admin
xdotool key Return
sleep 4
shot 2-main-window
if ! kill -0 "$CLIENT" 2>/dev/null; then
  echo "run: the client ended"; cat "$BUILD/run-logs/client.log"; exit 1
fi
if [ "${NVR_RUN_ONCE:-0}" = 1 ]; then
  fail() { echo "run: $*"; shot fail; cat "$BUILD/run-logs/client.log"; exit 1; }
  pixel() { "$BUILD/tools/nvr-xshot" --pixel "$1" "$2"; }
  click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-1}"; }
  geometry() { # id -> "x y w h"
    xdotool getwindowgeometry --shell "$1" 2>/dev/null |
      awk -F= '/^X=/{x=$2}/^Y=/{y=$2}/^WIDTH=/{w=$2}/^HEIGHT=/{h=$2}END{print x, y, w, h}'
  }
  # The client's visible windows (class NvrClient) but tooltips (small
  # ones); the main window is the widest of them.
  windows() {
    local id g
    for id in $(xdotool search --onlyvisible --class NvrClient 2>/dev/null); do
      g=$(geometry "$id"); set -- $g
      [ "${4:-0}" -ge 40 ] && echo "$id"
    done
  }
  main_window() {
    local best="" bw=0 id g
    for id in $(windows); do
      g=$(geometry "$id"); set -- $g
      if [ "${3:-0}" -gt "$bw" ]; then bw=$3; best=$id; fi
    done
    echo "$best"
  }
  moves() { # the picture at x y w h changes within a second
    "$BUILD/tools/nvr-xshot" "$SCREENS/p-a.png" "$@" || return 1
    sleep 1
    "$BUILD/tools/nvr-xshot" "$SCREENS/p-b.png" "$@" || return 1
    ! cmp -s "$SCREENS/p-a.png" "$SCREENS/p-b.png"
  }
  MAIN=$(main_window)
  [ -n "$MAIN" ] || fail "no main window"
  if [ -n "$WM" ]; then
    # The main window is managed and has the keyboard after the login.
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$MAIN" ] || fail "the main window is not active"
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$MAIN" ] || fail "the main window has not the keyboard"
    echo "run: the main window is active under $WM and has the keyboard"
  fi
  if [ "$MODEL" = 830T ]; then
    # The single-camera unit's sensor toolbar, owned by the main window (at
    # the top-left corner), stands above it whatever raised the main window.
    BAR=$(xdotool search --onlyvisible --name '^Sensor$' 2>/dev/null | head -1)
    [ -n "$BAR" ] || fail "no sensor toolbar"
    above() {
      for _ in $(seq 30); do
        [ "$("$BUILD/tools/nvr-xshot" --stacking "$BAR" "$MAIN")" = "$MAIN $BAR" ] && return 0
        sleep 0.1
      done
      return 1
    }
    above || fail "the sensor toolbar is below the main window after the login"
    if [ -n "$WM" ]; then
      # It belongs to the main window's entry: none of its own in the task
      # list or the pager.
      states=$(xprop -id "$BAR" _NET_WM_STATE)
      [[ $states == *_NET_WM_STATE_SKIP_TASKBAR* && $states == *_NET_WM_STATE_SKIP_PAGER* ]] ||
        fail "the sensor toolbar has a task list entry of its own ($states)"
    fi
    click 400 500 2  # the picture, beside the toolbar
    above || fail "the sensor toolbar is below the main window after a click on it"
    if [ -n "$WM" ]; then
      # Alt+Tab offers the main window alone: the keyboard stays with it.
      xdotool key alt+Tab
      sleep 1
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$MAIN" ] ||
        fail "Alt+Tab gave the keyboard to $(xdotool getwindowfocus 2>/dev/null), not the main window"
    fi
    click 669 14 2   # minimised with the title bar's button, brought back
    [ -z "$(windows)" ] || fail "windows still shown after minimising: $(windows)"
    if [ -n "$WM" ]; then xdotool windowactivate "$MAIN"; else xdotool windowmap "$MAIN"; fi
    # (grep reads the whole list: with -q it would end the writer early.)
    for _ in $(seq 50); do windows | grep -x "$MAIN" >/dev/null && break; sleep 0.1; done
    windows | grep -x "$MAIN" >/dev/null || fail "the main window did not come back"
    above || fail "the sensor toolbar is below the main window after restoring it"
    shot 3-sensor-toolbar
    echo "run: the sensor toolbar stood above the main window after the login, a click and a restore"
    if [ -n "$WM" ]; then xdotool windowactivate --sync "$MAIN" key alt+F4; else click 703 14 0; fi
    for _ in $(seq 100); do kill -0 "$CLIENT" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$CLIENT" 2>/dev/null; then echo "run: the client did not end"; exit 1; fi
    wait "$CLIENT"; code=$?
    [ "$code" = 0 ] || { echo "run: the client ended with $code"; exit 1; }
    exit 0
  fi
  # The main window of a 626M stands at the top-left corner: its picture
  # (42, 96)-(682, 552) shows the emulator's moving frame counter.
  moves 42 96 640 456 || fail "the picture does not move"
  echo "run: the live picture moves"
  # Channel 2 of the channel bar: the emulator tints each channel apart.
  before=$(pixel 600 350)
  click 113 46 3
  after=$(pixel 600 350)
  [ "$before" != "$after" ] || fail "the picture did not change with the channel ($before)"
  shot 4-channel-2
  echo "run: channel 2 shown ($before -> $after)"
  if [ -n "$WM" ]; then
    # Dragged from a point of the picture: moved by exactly the mouse's way.
    xdotool mousemove 400 300 mousedown 1 sleep 0.5 mousemove 420 310 sleep 0.3 \
      mousemove 450 330 sleep 0.5 mouseup 1
    sleep 1
    [ "$(geometry "$MAIN")" = "50 30 $(geometry "$MAIN" | cut -d' ' -f3-)" ] ||
      fail "the drag moved the window to $(geometry "$MAIN")"
    # Moved back by the window manager: its buttons take clicks at the new place.
    xdotool windowmove "$MAIN" 0 0
    sleep 1
    [ "$(geometry "$MAIN" | cut -d' ' -f1-2)" = "0 0" ] || fail "not moved back: $(geometry "$MAIN")"
    before=$(pixel 600 350)
    click 148 46 3
    after=$(pixel 600 350)
    [ "$before" != "$after" ] || fail "channel 3 after the manager's move did nothing ($before)"
    echo "run: dragged and moved by the window manager; channel 3 shown ($before -> $after)"
  fi
  # Full screen with the title bar's middle button, back with Escape: the
  # window then stands centred in the 1024 x 768 screen.
  [ "$(pixel 1000 700)" = 000000 ] || fail "the screen corner is not empty"
  click 686 14 3
  [ "$(pixel 1000 700)" != 000000 ] || fail "full screen does not reach the screen corner"
  shot 5-full-screen
  xdotool mousemove 500 400 key Escape
  sleep 2
  [ "$(pixel 1000 700)" = 000000 ] || fail "full screen did not end"
  shot 6-back
  echo "run: full screen and back"
  # A manual clip with the record button (left of the settings button).
  click $((151 + 675)) $((80 + 47)) 3
  click $((151 + 675)) $((80 + 47)) 2
  clip=$(find "$RECORDS" -name 'USER_MJPEG_*.qmk' -size +1k | head -1)
  [ -n "$clip" ] || fail "no clip in $RECORDS"
  echo "run: clip $(basename "$clip") ($(stat -c %s "$clip") bytes)"
  # The snapshot button with a snapshot folder that does not exist: its box
  # stands centred over the main window, which it blocks, and has the keys.
  click $((151 + 649)) $((80 + 47)) 2
  BOX=
  for _ in $(seq 50); do
    for id in $(windows); do [ "$id" != "$MAIN" ] && BOX=$id; done
    [ -n "$BOX" ] && break
    sleep 0.1
  done
  [ -n "$BOX" ] || fail "no box for the failed snapshot"
  sleep 1
  read -r mx my mw mh <<<"$(geometry "$MAIN")"
  read -r bx by bw bh <<<"$(geometry "$BOX")"
  [ $((bx + bw / 2 - mx - mw / 2)) -ge -1 ] && [ $((bx + bw / 2 - mx - mw / 2)) -le 1 ] &&
    [ $((by + bh / 2 - my - mh / 2)) -ge -1 ] && [ $((by + bh / 2 - my - mh / 2)) -le 1 ] ||
    fail "the box ($bx $by $bw $bh) is not centred on the main window ($mx $my $mw $mh)"
  boxface=$(pixel $((bx + 3)) $((by + bh - 3)))
  [ "$boxface" = C0C0C0 ] || [ "$boxface" = D4D0C8 ] || [ "$boxface" = F0F0F0 ] ||
    fail "the box is not above the main window (pixel $boxface)"
  shot 7-box
  before=$(pixel 600 350)
  click $((151 + 78)) $((80 + 46)) 1  # channel 1, under the box's owner: nothing happens
  [ "$(pixel 600 350)" = "$before" ] || fail "the main window took a click under its box"
  xdotool key Return
  sleep 1
  [ -z "$(windows | grep -v "^$MAIN\$")" ] || fail "the box did not end with Enter"
  echo "run: the snapshot's box stood centred above the main window and ended with Enter"
  open_sheet() {
    click $((mx + 700)) $((my + 47)) 3  # SYSTEM CONFIG
    SHEET=$(xdotool search --onlyvisible --name "System setting" 2>/dev/null | head -1)
    [ -n "$SHEET" ] || fail "no settings sheet ($1)"
    read -r sx sy sw sh <<<"$(geometry "$SHEET")"
    [ "$sw" = 712 ] && [ "$sh" = 545 ] || fail "the settings sheet is $sw x $sh ($1)"
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$SHEET" ] ||
      fail "the sheet has not the keyboard ($1)"
  }
  sheet_gone() { ! xdotool search --onlyvisible --name "System setting" >/dev/null 2>&1; }
  if [ -n "$WM" ]; then
    read -r mx my _ _ <<<"$(geometry "$MAIN")"
    # The settings sheet, three times, as a user met it clipped or deaf to
    # the mouse: a search list's row handed to the backup page, a timer
    # record typed and applied, the date's hour typed and applied, then the
    # tree's expand buttons. Each time the sheet stands whole (712 x 545)
    # with the keyboard, and its tree and buttons take clicks.
    open_sheet "search list"
    click $((sx + 31)) $((sy + 60))       # DVR's expand button
    click $((sx + 88)) $((sy + 120)) 2    # Search List
    click $((sx + 390)) $((sy + 238)) 3   # Download HDD List
    LIST=$(xdotool search --onlyvisible --name "Full Record List" 2>/dev/null | head -1)
    [ -n "$LIST" ] || fail "no record list"
    read -r lx ly _ _ <<<"$(geometry "$LIST")"
    click $((lx + 240)) $((ly + 76))      # a row
    click $((lx + 582)) $((ly + 496)) 3   # Download: the backup page takes it
    xdotool search --onlyvisible --name "Full Record List" >/dev/null 2>&1 &&
      fail "the record list stayed"
    click $((sx + 62)) $((sy + 45)) 2     # Network, then the timer record
    click $((sx + 95)) $((sy + 135)) 2
    click $((sx + 362)) $((sy + 102))     # row 1's start hour
    xdotool type --delay 100 1230
    click $((sx + 645)) $((sy + 524)) 4   # APPLY
    sheet_gone || fail "APPLY of the timer record did not end the sheet"
    open_sheet "date"
    click $((sx + 31)) $((sy + 60))
    click $((sx + 73)) $((sy + 150)) 2    # Date
    click $((sx + 440)) $((sy + 86))      # the hour
    xdotool type --delay 100 05
    click $((sx + 645)) $((sy + 524)) 4
    sheet_gone || fail "APPLY of the date did not end the sheet"
    open_sheet "tree"
    for y in 90 75 60 45; do click $((sx + 31)) $((sy + y)) 0.7; done
    shot 8-sheet
    click $((sx + 395)) $((sy + 523)) 1   # EXIT
    xdotool mousemove 1010 750  # off any tool: no tooltip stays
    sleep 1
    sheet_gone || fail "EXIT did not end the sheet"
    echo "run: the settings sheet stood whole with the keyboard three times; its tree and buttons took clicks"
  fi
  [ -z "$(windows | grep -v "^$MAIN\$")" ] || fail "windows other than the main one: $(for id in $(windows); do echo "$id: $(geometry "$id")"; done)"
  # Minimised with the title bar's button, brought back (by the window
  # manager as its task list does, else mapped again): shown, repainted and
  # taking clicks.
  click $((151 + 669)) $((80 + 14)) 2
  [ -z "$(windows)" ] || fail "windows still shown after minimising: $(windows)"
  if [ -n "$WM" ]; then xdotool windowactivate "$MAIN"; else xdotool windowmap "$MAIN"; fi
  sleep 2
  windows | grep -qx "$MAIN" || fail "the main window did not come back"
  moves 193 176 640 456 || fail "the picture does not move after restoring"
  before=$(pixel 600 350)
  click $((151 + 78)) $((80 + 46)) 3
  after=$(pixel 600 350)
  [ "$before" != "$after" ] || fail "channel 1 after restoring did nothing ($before)"
  shot 9-restored
  echo "run: minimised and restored ($before -> $after)"
  # The settings sheet left with its network port emptied: its box ("You
  # should type the port number") blocks the sheet, not the main window,
  # whose close then ends the sheet and its box with the process.
  # (Under the manager a second clip runs meanwhile, which Alt+F4 finishes.)
  if [ -n "$WM" ]; then click $((151 + 675)) $((80 + 47)) 3; fi
  read -r mx my _ _ <<<"$(geometry "$MAIN")"
  open_sheet "port"
  click $((sx + 62)) $((sy + 45)) 2     # Network
  click $((sx + 370)) $((sy + 185))     # Web Port
  xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  click $((sx + 31)) $((sy + 60))       # DVR's expand button
  click $((sx + 78)) $((sy + 75)) 2     # Device: the page refuses to be left
  xdotool search --onlyvisible --name "System setting" >/dev/null 2>&1 || fail "the sheet went"
  [ "$(windows | grep -v "^$MAIN\$" | grep -vx "$SHEET" | wc -l)" = 1 ] ||
    fail "no box over the sheet: $(for id in $(windows); do echo "$id: $(geometry "$id")"; done)"
  shot 10-sheet-box
  if [ -n "$WM" ]; then
    # Alt+F4 from the window manager: recordings finished, the process ends
    # at once (exit 0), the settings file is not written.
    rm -f "$PROGRAM/Setting.ini"
    xdotool windowactivate --sync "$MAIN" key alt+F4
    for _ in $(seq 100); do kill -0 "$CLIENT" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$CLIENT" 2>/dev/null; then echo "run: Alt+F4 did not end the client"; exit 1; fi
    wait "$CLIENT"; code=$?
    [ "$code" = 0 ] || { echo "run: Alt+F4 ended the client with $code"; exit 1; }
    [ ! -e "$PROGRAM/Setting.ini" ] || { echo "run: Alt+F4 saved Setting.ini"; exit 1; }
    [ "$(find "$RECORDS" -name 'USER_MJPEG_*.qmk' -size +1k | wc -l)" -ge 2 ] ||
      { echo "run: the second clip is missing"; exit 1; }
    echo "run: under $WM: logged in, keyboard, drag and move, full screen, clips, box, sheet, minimise and Alt+F4 (exit 0)"
    exit 0
  fi
  # The close button: the orderly shut-down saves the settings.
  rm -f "$PROGRAM/Setting.ini"
  click $((151 + 697 + 6)) $((80 + 14)) 0
  for _ in $(seq 100); do kill -0 "$CLIENT" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$CLIENT" 2>/dev/null; then echo "run: the client did not end"; exit 1; fi
  wait "$CLIENT"; code=$?
  grep -q "Username=admin" "$PROGRAM/Setting.ini" 2>/dev/null || {
    echo "run: Setting.ini was not saved"; exit 1; }
  [ "$code" = 0 ] || { echo "run: the close ended the client with $code"; cat "$BUILD/run-logs/client.log"; exit 1; }
  echo "run: logged in, picture, channel, full screen, clip, box, minimise, a box over the sheet and close (exit 0), Setting.ini saved"
  exit 0
fi
echo "run: running; Ctrl+C ends the client, the emulator and Xvfb."
wait "$CLIENT"
