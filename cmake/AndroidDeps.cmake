# The NDK build of the game library. Android has no Debian packages to find, so the libraries
# are built from their source trees, all kept in one folder, SKYHUNT_ANDROID_DEPS (README,
# "Android"): SDL2, bullet3, openal-soft, recastnavigation, json (nlohmann), glm and stb. Each gets the target name
# the desktop build finds through pkg-config or its CMake package, so the rest of the build is
# the same for both.
set(SKYHUNT_ANDROID_DEPS "" CACHE PATH
  "Folder holding the source trees SDL2, bullet3, openal-soft, recastnavigation, json, glm, stb")
if(NOT IS_DIRECTORY "${SKYHUNT_ANDROID_DEPS}")
  message(FATAL_ERROR "SKYHUNT_ANDROID_DEPS must name the folder of the library sources (README, \"Android\")")
endif()
foreach(dep SDL2 bullet3 openal-soft recastnavigation json glm stb)
  if(NOT IS_DIRECTORY "${SKYHUNT_ANDROID_DEPS}/${dep}")
    message(FATAL_ERROR "${SKYHUNT_ANDROID_DEPS}/${dep} is missing (README, \"Android\")")
  endif()
endforeach()
set(deps ${SKYHUNT_ANDROID_DEPS})

# SDL2 as the shared library SDL's Java activity loads ("SDL2"), beside the game's "main".
add_subdirectory(${deps}/SDL2 ${CMAKE_BINARY_DIR}/deps/SDL2 EXCLUDE_FROM_ALL)

set(JSON_BuildTests OFF CACHE BOOL "" FORCE)
add_subdirectory(${deps}/json ${CMAKE_BINARY_DIR}/deps/json EXCLUDE_FROM_ALL)
if(NOT TARGET glm::glm)
  add_library(glm::glm INTERFACE IMPORTED)
  set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${deps}/glm)
endif()

foreach(opt BUILD_BULLET2_DEMOS BUILD_OPENGL3_DEMOS BUILD_UNIT_TESTS BUILD_CPU_DEMOS BUILD_EXTRAS
            BUILD_PYBULLET BUILD_ENET BUILD_CLSOCKET INSTALL_LIBS)
  set(${opt} OFF CACHE BOOL "" FORCE)
endforeach()
set(USE_GRAPHICAL_BENCHMARK OFF CACHE BOOL "" FORCE)
add_subdirectory(${deps}/bullet3 ${CMAKE_BINARY_DIR}/deps/bullet3 EXCLUDE_FROM_ALL)
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
set_target_properties(PkgConfig::BULLET PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${deps}/bullet3/src
  INTERFACE_LINK_LIBRARIES "BulletDynamics;BulletCollision;LinearMath")

set(LIBTYPE STATIC)
foreach(opt ALSOFT_UTILS ALSOFT_EXAMPLES ALSOFT_INSTALL ALSOFT_INSTALL_CONFIG ALSOFT_INSTALL_HRTF_DATA
            ALSOFT_INSTALL_AMBDEC_PRESETS ALSOFT_INSTALL_EXAMPLES ALSOFT_INSTALL_UTILS)
  set(${opt} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${deps}/openal-soft ${CMAKE_BINARY_DIR}/deps/openal-soft EXCLUDE_FROM_ALL)
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
set_target_properties(PkgConfig::OPENAL PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${deps}/openal-soft/include
  INTERFACE_COMPILE_DEFINITIONS AL_LIBTYPE_STATIC
  INTERFACE_LINK_LIBRARIES OpenAL)

# The walking ground: Recast bakes it, Detour and DetourCrowd walk it. Its own targets carry the
# names the desktop links (Recast, Detour, DetourCrowd) and its include folders.
foreach(opt RECASTNAVIGATION_DEMO RECASTNAVIGATION_TESTS RECASTNAVIGATION_EXAMPLES)
  set(${opt} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${deps}/recastnavigation ${CMAKE_BINARY_DIR}/deps/recastnavigation EXCLUDE_FROM_ALL)

# OpenGL ES 3.0 and EGL come with the NDK.
add_library(PkgConfig::GLES INTERFACE IMPORTED)
set_target_properties(PkgConfig::GLES PROPERTIES INTERFACE_LINK_LIBRARIES "GLESv3;EGL;android;log")

set(SKYHUNT_STB_DIR ${deps}/stb)
