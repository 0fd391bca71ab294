#!/usr/bin/env bash
# Installs every Debian package that building, playing and testing Skyhunt needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config clang-format glslang-tools
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri
  libbullet-dev librecast-dev libopenal-dev
  nlohmann-json3-dev libglm-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth xdotool
  clang libclang-rt-14-dev python3 time
  godot3-server  # only the benches' baseline (bench_scene_load runs it on a script of its own)
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
