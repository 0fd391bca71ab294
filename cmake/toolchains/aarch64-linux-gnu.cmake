# The phone's CPU on a desktop: a cross-build for 64-bit ARM Linux from Debian's multiarch packages
# (tools/arm64.sh installs them), its programs run under qemu's user-mode emulator.
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
debian_cross(aarch64 aarch64-linux-gnu aarch64)
