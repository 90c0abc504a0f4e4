#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and run.sh need.
# Idempotent: apt-get runs only when a package is missing. Works as root and
# through sudo otherwise.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev libfreetype-dev fonts-liberation
  fonts-dejavu-core libx11-dev libasound2-dev iproute2 clang libclang-rt-14-dev llvm-14
  libxext-dev libxtst-dev xvfb xdotool libburn-dev libisofs-dev genisoimage pkg-config
  openbox x11-utils ccache
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: not root and sudo is missing; install as root: ${missing[*]}" >&2
    exit 1
  fi
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
