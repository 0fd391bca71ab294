#!/usr/bin/env bash
# The phone's CPU on this machine: installs Debian's aarch64 cross compiler, the game's libraries
# as arm64 packages and qemu (safe to run again), cross-builds into build/arm64, runs the game's
# headless checks under qemu and then the suite there, with the time limits scaled for emulation.
#   tools/arm64.sh          the whole suite
#   tools/arm64.sh --ci     only the test programs of the core, the stores, the game state and quarry,
#                           and the check that the ground has the same heights as on the desktop
# Programs run through an explicit `qemu-aarch64 -L /`, so nothing depends on binfmt_misc.
set -euo pipefail
cd "$(dirname "$0")/.."
part=all
[ "${1:-}" = "--ci" ] && part=ci
jobs=${JOBS:-$(nproc)}  # JOBS=N: at most N at a time
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

stage() {
  local name=$1 start=$SECONDS
  shift
  echo "==== arm64 $name"
  "$@"
  echo "==== arm64 $name: $((SECONDS - start)) s"
}

install() {
  # The game's libraries for arm64 (the header-only ones are the same for every CPU).
  local pkgs=(g++-aarch64-linux-gnu qemu-user-static
    libsdl2-dev:arm64 libgles-dev:arm64 libegl-dev:arm64 libbullet-dev:arm64 librecast-dev:arm64
    libopenal-dev:arm64 libstb-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64)
  local missing=()
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  dpkg --print-foreign-architectures | grep -qx arm64 || $SUDO dpkg --add-architecture arm64
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
}

build() {
  cmake --preset arm64 >/dev/null
  cmake --build --preset arm64 -j "$jobs" "$@"
}

# The game under qemu; the level report starts its runs under it too.
game() {
  local qemu
  qemu=$(command -v qemu-aarch64 || command -v qemu-aarch64-static)
  SKYHUNT_RUN_UNDER="$qemu -L /" "$qemu" -L / build/arm64/skyhunt "$@"
}

# The game itself on the phone's CPU: start-up, a hunt the bot plays, a sample of the level
# report, and a recorded run that replays byte for byte.
game_checks() {
  local d
  d=$(mktemp -d)
  game --headless --seconds 3 --data-dir "$d/start" | tee "$d/start.txt"
  grep -q '^\[scene\] "MainMenu" build index 5 active' "$d/start.txt"
  game --headless --hunt 1:1:0 --autoplay --seed 1 --loadout all --data-dir "$d/bot" | tee "$d/bot.txt" |
    grep '^autoplay: '
  grep -q '^autoplay: won ' "$d/bot.txt"
  game report levels --jobs "$jobs" --loadout all --env 1 --levels 1,10
  game --headless --hunt 1:3:2 --autoplay --seed 7 --data-dir "$d/a" --log "$d/a.log" --record "$d/hunt.txt" >/dev/null
  game --headless --hunt 1:3:2 --script "$d/hunt.txt" --data-dir "$d/b" --log "$d/b.log" >/dev/null
  cmp "$d/a.log" "$d/b.log"
  cmp "$d/a/a.bin" "$d/b/a.bin"
  echo "replayed byte for byte ($(wc -l <"$d/a.log") log lines)"
  rm -rf "$d"
}

if [ "$part" = ci ]; then
  # CI judges the code, not the package mirror: a machine that cannot install the cross packages
  # says so loudly and leaves this stage out; every failure after the install fails the run.
  echo "==== arm64 install"
  if ! install; then
    echo "==== arm64: the cross compiler and arm64 libraries could not be installed here; stage left out"
    exit 0
  fi
  stage build build --target skyhunt test_core test_store test_state test_quarry test_render
  stage "game checks" game_checks
  # (Each program once: the rerun on the built-in scene files is the same code on ARM too.)
  stage suite ctest --preset arm64 -j "$jobs" -L '^(core|store|state|quarry)$' -LE '^phone_files$'
  stage "same ground" ctest --preset arm64 -R '^Terrain\.HeightsAreTheSameBitsOnEveryCpu$'
else
  stage install install
  stage build build
  stage "game checks" game_checks
  stage suite ctest --preset arm64 -j "$jobs"
fi
