#!/usr/bin/env bash
# Installs what is needed, builds (warnings as errors), and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLVARIN_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
cd build
# The longest test takes under 20 s: one that waits for ever (a thread left
# waiting for a wake-up that never comes) fails instead of holding the run.
ctest --output-on-failure -j"$(nproc)" --timeout 300
