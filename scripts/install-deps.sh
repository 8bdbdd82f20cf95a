#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the viewer need.
# Asks apt for nothing when every package is already installed, so a repeat
# run works offline. Not root and without sudo, it names the missing packages
# and fails. Extra arguments name further packages to make sure of.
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

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps.sh: not root and no sudo; run it as root or install these packages: ${missing[*]}" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "installing: ${missing[*]}" >&2
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
