# 32-bit ARM (the phone's armeabi-v7a) the same way: Debian's armhf packages and qemu-arm.
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
debian_cross(arm arm-linux-gnueabihf arm)
