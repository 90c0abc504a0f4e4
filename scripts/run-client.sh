#!/usr/bin/env bash
# scripts/run-client.sh <build folder> [emulator options]
# Starts the emulator on a free loopback port and the client of
# <build>/nvr-client against it (see run.sh). With NVR_RUN_ONCE=1 (the
# end-to-end test, emulator started with --multich) it logs in, checks that
# the live picture moves between two screenshots, switches the channel, goes
# full screen and back, records a manual clip and finds its file, closes the
# main window with its close button and checks that "Setting.ini" was saved,
# instead of running on.
set -uo pipefail
BUILD=$1; shift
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
  # The main window of a 626M stands at the top-left corner: its picture
  # (42, 96)-(682, 552) shows the emulator's moving frame counter.
  "$BUILD/tools/nvr-xshot" "$SCREENS/3-picture-a.png" 42 96 640 456 || fail "no screenshot"
  sleep 1
  "$BUILD/tools/nvr-xshot" "$SCREENS/3-picture-b.png" 42 96 640 456 || fail "no screenshot"
  cmp -s "$SCREENS/3-picture-a.png" "$SCREENS/3-picture-b.png" && fail "the picture does not move"
  echo "run: the live picture moves"
  # Channel 2 of the channel bar: the emulator tints each channel apart.
  before=$(pixel 600 350)
  click 113 46 3
  after=$(pixel 600 350)
  [ "$before" != "$after" ] || fail "the picture did not change with the channel ($before)"
  shot 4-channel-2
  echo "run: channel 2 shown ($before -> $after)"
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
  # The close button: the orderly shut-down saves the settings.
  rm -f "$PROGRAM/Setting.ini"
  click $((151 + 697 + 6)) $((80 + 14)) 0
  for _ in $(seq 100); do kill -0 "$CLIENT" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$CLIENT" 2>/dev/null; then echo "run: the client did not end"; exit 1; fi
  wait "$CLIENT"; code=$?
  grep -q "Username=admin" "$PROGRAM/Setting.ini" 2>/dev/null || {
    echo "run: Setting.ini was not saved"; exit 1; }
  echo "run: logged in, picture, channel, full screen, clip and close (exit $code), Setting.ini saved"
  exit 0
fi
echo "run: running; Ctrl+C ends the client, the emulator and Xvfb."
wait "$CLIENT"
