#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the viewer need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  cmake g++ make \
  libdcmtk-dev dcmtk lib3ds-dev libimath-dev \
  libglut-dev libglu1-mesa-dev libgl1-mesa-dri xvfb xauth \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libx11-dev libxtst-dev
