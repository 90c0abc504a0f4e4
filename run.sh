#!/usr/bin/env bash
# Installs dependencies, builds (optimised, no sanitizers) and runs the
# system's main job: the device emulator on loopback, which prints the address
# it listens on (and, once the client's windows exist, the client against it).
# Options are passed to the emulator (./run.sh --help lists them).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build/run -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DNVR_SANITIZE=none \
  -DNVR_BUILD_BENCH=OFF >/dev/null
# Only the programs run.sh starts; ./test.sh builds everything.
cmake --build build/run -j"$(nproc)" --target dvr-emulator nvr-disc-register
# The disc-writing library is found through the registry store.
build/run/platform/disc/nvr-disc-register build/run/disc || true
exec build/run/emulator/dvr-emulator "$@"
