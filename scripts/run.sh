#!/usr/bin/env bash
# Installs what is missing, builds the viewer and the phantom maker, and starts
# the viewer. Arguments go to volmesh, the values of -in and -out taken from
# the directory it is run from; without any, it opens a CT head phantom (two
# series) made on the spot. Without an X display it says so and ends at once.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: DISPLAY is not set and the viewer needs an X display; run it in a desktop session, over ssh -X, or headless: xvfb-run -a -s \"-screen 0 1280x1024x24\" scripts/run.sh ARGS" >&2
  exit 1
fi
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -in | -out)
      args+=("$1")
      shift
      if [ $# -gt 0 ]; then
        case "$1" in
          /* | "") args+=("$1") ;;
          *) args+=("$PWD/$1") ;;
        esac
        shift
      fi
      ;;
    *)
      args+=("$1")
      shift
      ;;
  esac
done
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --target volmesh --target make_phantom
if [ ${#args[@]} -eq 0 ]; then
  build/make_phantom build/phantom >/dev/null
  args=(-in build/phantom)
fi
exec build/volmesh "${args[@]}"
