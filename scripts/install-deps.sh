#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the viewer need.
# Asks apt for nothing when every package is already installed, so a repeat
# run works offline. Extra arguments name further packages to make sure of.
set -euo pipefail
packages=(
  cmake g++ make
  libdcmtk-dev dcmtk lib3ds-dev libimath-dev
  libglut-dev libglu1-mesa-dev libgl1-mesa-dri xvfb xauth
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxtst-dev
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [ "$status" != "install ok installed" ]; then missing+=("$p"); fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
