#!/usr/bin/env bash
# Installs what is needed, builds Skyhunt in release mode and runs the benches behind the README's
# table, each beside its baseline in the same run. The window bench runs under xvfb-run when there
# is no display. Extra arguments go to every bench (for example --benchmark_repetitions=5).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
b=build/release/bench
echo "machine: $(nproc) cores, $(uname -m)"
"$b/bench_physics_rays" --benchmark_filter=Ratio "$@"
"$b/bench_physics_runtime_rays" --benchmark_filter=Ratio "$@"
"$b/bench_scene_load" "$@"
"$b/bench_save_load" --benchmark_filter=InTurn "$@"
"$b/bench_runtime_frame" "$@"
"$b/bench_hunt_frame" --benchmark_filter='Played|FirstFrame|HuntLoad' "$@"
if [ -n "${DISPLAY:-}" ]; then
  "$b/bench_window_startup" "$@"
else
  xvfb-run -a "$b/bench_window_startup" "$@"
fi
