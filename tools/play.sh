#!/usr/bin/env bash
# Installs what is needed, builds Skyhunt in release mode and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target skyhunt
exec ./build/release/skyhunt "$@"
