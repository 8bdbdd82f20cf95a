#!/usr/bin/env bash
# Installs what is needed, builds, and starts the viewer. Arguments go to
# volmesh; without any, it opens a CT head phantom (two series) made on the spot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
args=("$@")
if [ ${#args[@]} -eq 0 ] && [ -x build/make_phantom ]; then
  build/make_phantom build/phantom >/dev/null
  args=(-in build/phantom)
fi
exec build/volmesh "${args[@]}"
