#!/usr/bin/env bash
# Installs dependencies, builds (optimised, no sanitizers) and runs the
# system's main job: the device emulator on a free loopback port and the
# client from its program folder, pointed at it ("Setting.ini": server,
# web port, user admin). On a display the operator types the password
# ("admin"). Without one, a private Xvfb server is started, the password is
# typed through XTEST (xdotool), and screenshots of the login dialog and of
# what follows are written to build/run/screens/. Runs until interrupted;
# Ctrl+C stops the client, the emulator and Xvfb. Options go to the emulator.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build/run -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DNVR_SANITIZE=none \
  -DNVR_BUILD_BENCH=OFF >/dev/null
# Only the programs run.sh starts; ./test.sh builds everything.
cmake --build build/run -j"${JOBS:-$(nproc)}" --target dvr-emulator nvr-client nvr-xshot
exec scripts/run-client.sh build/run "$@"
