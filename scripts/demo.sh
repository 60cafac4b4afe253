#!/usr/bin/env bash
# Installs what is missing, builds and starts the utility against the
# simulated adapter (no hardware needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK58_BENCH=OFF
cmake --build build/demo -j "$(nproc)" --target k58ta-setup k58ta-sim
exec build/demo/src/app/k58ta-setup --demo "$@"
