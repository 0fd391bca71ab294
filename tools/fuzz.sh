#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under the address and undefined-behaviour sanitizers
# (build/fuzz) and runs each for FUZZ_SECONDS (default 60), seeded from the tree's scenes, scripts
# and stored files. The random seed is fixed (FUZZ_SEED, default 1) so that a run of the checks
# explores the same inputs on every machine; set FUZZ_SEED=0 for a fresh seed when hunting.
# Inputs that once crashed (tests/fuzz/crashes/TARGET/) are replayed first. A crash fails the
# run; its input is kept in tests/fuzz/crashes/TARGET/ to become a regression case.
#   tools/fuzz.sh [TARGET...]      FastStoreFuzz EngineStoreFuzz SceneFuzz ScriptFuzz ScriptFilesFuzz
#                                  (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
seed=${FUZZ_SEED:-1}
jobs=${FUZZ_BUILD_JOBS:-$(nproc)}
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(FastStoreFuzz EngineStoreFuzz SceneFuzz ScriptFuzz ScriptFilesFuzz)

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKYHUNT_SANITIZE=ON -DSKYHUNT_FUZZ=ON -DSKYHUNT_BUILD_TESTS=OFF -DSKYHUNT_BUILD_BENCH=OFF > /dev/null
cmake --build build/fuzz -j "$jobs" --target "${targets[@]}"

# The seeds of each target: what the game reads in the tree.
seeds() {
  case "$1" in
    FastStoreFuzz | EngineStoreFuzz) echo "tests/fuzz/seeds/$1" ;;
    SceneFuzz) echo "scenes scenes/templates" ;;
    ScriptFuzz) echo "scenes/scripts" ;;
    ScriptFilesFuzz) echo "tests/fuzz/seeds/$1 scenes/scripts" ;;
  esac
}

failed=0
for t in "${targets[@]}"; do
  bin="build/fuzz/fuzz/$t"
  crashes="tests/fuzz/crashes/$t"
  corpus="build/fuzz/corpus/$t"
  artifacts="build/fuzz/artifacts/$t"
  mkdir -p "$corpus" "$artifacts" "$crashes"
  rm -f "$artifacts"/*
  mapfile -t kept < <(find "$crashes" -type f ! -name '.*' | sort)
  if [ ${#kept[@]} -gt 0 ]; then
    echo "== $t: replaying ${#kept[@]} kept input(s)"
    if ! "$bin" -runs=1 "${kept[@]}" > "build/fuzz/$t.replay.log" 2>&1; then
      echo "$t: a kept input crashes again (build/fuzz/$t.replay.log)" >&2
      tail -n 30 "build/fuzz/$t.replay.log" >&2
      failed=1
      continue
    fi
  fi
  echo "== $t: ${seconds} s"
  # shellcheck disable=SC2046
  if ! "$bin" -seed="$seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" $(seeds "$t") > "build/fuzz/$t.log" 2>&1; then
    echo "$t: crashed (build/fuzz/$t.log); the input is kept in $crashes/" >&2
    tail -n 40 "build/fuzz/$t.log" >&2
    cp "$artifacts"/* "$crashes"/ 2> /dev/null || true
    failed=1
    continue
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build/fuzz/$t.log" | tr '\n' ' ' | sed "s/^/   /"
  echo
done
exit $failed
