#!/usr/bin/env bash
# Installs what is missing, builds the viewer and the phantom maker, and starts
# the viewer. Arguments go to volmesh; without any, it opens a CT head phantom
# (two series) made on the spot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --target volmesh --target make_phantom
args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  build/make_phantom build/phantom >/dev/null
  args=(-in build/phantom)
fi
exec build/volmesh "${args[@]}"
