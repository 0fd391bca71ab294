#!/usr/bin/env bash
# Installs what is needed, builds Skyhunt in release mode and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
ctest --preset release -j "$(nproc)"

# The proofs that keep holding, each bounded in time: the whole suite again under the address and
# undefined-behaviour sanitizers, a soak of every scene in that build on seeded random input (a
# few minutes of virtual time, peak memory reported), and the fuzz targets for about a minute each.
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "==== $name"
  "$@"
  echo "==== $name: $((SECONDS - start)) s (all so far: $SECONDS s)"
}
stage "sanitizer configure" cmake --preset asan
stage "sanitizer build" cmake --build --preset asan -j "$(nproc)"
stage "sanitizer tests" ctest --preset asan -j "$(nproc)"
stage "soak" python3 tools/soak.py --game build/asan/skyhunt --seconds-each "${SOAK_SECONDS:-20}"
stage "fuzzing" bash tools/fuzz.sh
# The phone's CPU: the aarch64 cross-build, the game's checks and a bounded part of the suite
# under qemu (tools/arm64.sh runs the whole suite there).
stage "arm64" bash tools/arm64.sh --ci
