#!/usr/bin/env bash
# Installs dependencies, builds (optimised, no sanitizers) and runs the
# system's main job: the device emulator on loopback (and, once the client's
# windows exist, the client against it).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build/run -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DNVR_SANITIZE=none -DNVR_BUILD_BENCH=OFF >/dev/null
cmake --build build/run -j"$(nproc)"
if [ -x build/run/emulator/dvr-emulator ]; then
  exec build/run/emulator/dvr-emulator "$@"
fi
echo "run.sh: nothing to run yet" >&2
exit 1
