# Shared by the cross toolchain files: Debian's cross compiler for `triple`, the target's libraries
# from its multiarch folders (installed as package:arch beside the desktop's own), and qemu as the
# emulator. qemu is named explicitly (-L points it at the root, where multiarch keeps the target's
# loader and libraries), so nothing depends on the machine's binfmt_misc registrations.
macro(debian_cross processor triple qemu_name)
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_SYSTEM_PROCESSOR ${processor})
  set(CMAKE_C_COMPILER ${triple}-gcc)
  set(CMAKE_CXX_COMPILER ${triple}-g++)
  set(CMAKE_LIBRARY_ARCHITECTURE ${triple})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  # pkg-config reads the target's .pc files, never the desktop's.
  set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${triple}/pkgconfig:/usr/share/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  find_program(SKYHUNT_QEMU NAMES qemu-${qemu_name} qemu-${qemu_name}-static REQUIRED)
  set(SKYHUNT_CROSS_SYSROOT / CACHE PATH "Root qemu loads the target's loader and libraries from")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SKYHUNT_QEMU} -L ${SKYHUNT_CROSS_SYSROOT})
endmacro()
