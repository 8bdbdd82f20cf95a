#!/usr/bin/env bash
# Installs what is missing, builds everything (the program, the tests and the
# benchmarks) and runs the whole test suite once; the window tests share one
# virtual X server, kept up between them (-noreset). A failed test is not run
# again: a failure that comes and goes is a fault to find.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DVOLMESH_BENCH=ON
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
