#!/usr/bin/env bash
# scripts/run-client.sh <build folder> [emulator options]
# Starts the emulator on a free loopback port and the client of
# <build>/nvr-client against it (see run.sh). With NVR_RUN_ONCE=1 (the
# end-to-end test) it logs in, waits for the main window, closes it with its
# close key and checks that "Setting.ini" was saved, instead of running on.
set -uo pipefail
BUILD=$1; shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$BUILD" && pwd)
PROGRAM=$BUILD/nvr-client
SCREENS=$BUILD/run/screens
mkdir -p "$SCREENS" "$BUILD/run"
PIDS=()
cleanup() {
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The login dialog's port field holds at most 9999: a free port below it.
EMU_LOG=$BUILD/run/emulator.log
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
printf '[Tolvane]\r\nServer Name=127.0.0.1\r\nServerPort=%s\r\nUsername=admin\r\n' "$PORT" \
  >"$PROGRAM/Setting.ini"

OWN_X=0
if [ -z "${DISPLAY:-}" ] || [ "${NVR_RUN_ONCE:-0}" = 1 ]; then
  OWN_X=1
  for n in $(seq 90 140); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$BUILD/run/xvfb.log" 2>&1 &
  PIDS+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
  echo "run: Xvfb on $DISPLAY"
fi

(cd "$PROGRAM" && exec ./nvr-client) >"$BUILD/run/client.log" 2>&1 &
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
  echo "run: the client ended"; cat "$BUILD/run/client.log"; exit 1
fi
if [ "${NVR_RUN_ONCE:-0}" = 1 ]; then
  # The main window's close key: the orderly shut-down saves the settings.
  rm -f "$PROGRAM/Setting.ini"
  xdotool mousemove 100 100 key Escape
  for _ in $(seq 100); do kill -0 "$CLIENT" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$CLIENT" 2>/dev/null; then echo "run: the client did not end"; exit 1; fi
  wait "$CLIENT"; code=$?
  grep -q "Username=admin" "$PROGRAM/Setting.ini" 2>/dev/null || {
    echo "run: Setting.ini was not saved"; exit 1; }
  echo "run: logged in, main window shown and closed (exit $code), Setting.ini saved"
  exit 0
fi
echo "run: running; Ctrl+C ends the client, the emulator and Xvfb."
wait "$CLIENT"
