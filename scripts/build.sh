#!/usr/bin/env bash
# Configures and builds into build/ (Release). Arguments: cmake options for the
# configure step, and "--target NAME" (repeatable) to build only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
configure=()
build=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target) build+=(--target "$2"); shift 2 ;;
    *) configure+=("$1"); shift ;;
  esac
done
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${configure[@]}" >/dev/null
cmake --build build -j"$(nproc)" "${build[@]}"
