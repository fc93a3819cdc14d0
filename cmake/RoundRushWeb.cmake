# The browser build's libraries (emcmake cmake; see web/README.md). Emscripten has none of the
# Debian packages the desktop build links, and its own SDL2 and Bullet ports download at build
# time, so:
# - the header-only libraries (GLM, nlohmann-json, CLI11, stb) are Debian's headers, staged into
#   the build tree one folder each (never all of /usr/include, whose C library is not ours here);
# - stb's implementations are compiled here (Debian ships them prebuilt for the desktop only);
# - Bullet is compiled from the sources tools/web/setup.sh puts into <build>/_deps/bullet3;
# - OpenGL is WebGL2 through emscripten's GLES3 headers, with a small stand-in for epoxy's queries
#   (engine/platform/web/epoxy/gl.h);
# - SDL2, SDL2_mixer and SQLite are not used: the window, sound and store have web backends.
# The same target names as the desktop build are made, so the engine's CMake files stay as they are.

set(RR_WEB_INCLUDE "${CMAKE_BINARY_DIR}/_deps/include")
file(MAKE_DIRECTORY "${RR_WEB_INCLUDE}")
foreach(dir glm nlohmann CLI stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "The web build needs /usr/include/${dir} (run tools/setup.sh)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${RR_WEB_INCLUDE}/${dir}" SYMBOLIC)
endforeach()

function(rr_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} INTERFACE ${ARGN})
endfunction()

rr_web_interface(glm::glm "${RR_WEB_INCLUDE}")
rr_web_interface(nlohmann_json::nlohmann_json "${RR_WEB_INCLUDE}")
rr_web_interface(CLI11::CLI11 "${RR_WEB_INCLUDE}")
rr_web_interface(SDL2::SDL2)
rr_web_interface(SDL2_mixer::SDL2_mixer)
rr_web_interface(SQLite::SQLite3)
rr_web_interface(PkgConfig::EPOXY "${RR_SOURCE_DIR}/engine/platform/web")

# stb: the three parts the engine uses, compiled once.
add_library(rr_web_stb STATIC "${RR_SOURCE_DIR}/engine/platform/web/stb_parts.cpp")
target_include_directories(rr_web_stb PUBLIC "${RR_WEB_INCLUDE}/stb")
target_compile_options(rr_web_stb PRIVATE -O2 -w)
rr_web_interface(PkgConfig::STB "${RR_WEB_INCLUDE}/stb")
target_link_libraries(PkgConfig::STB INTERFACE rr_web_stb)

# Bullet: its three one-file-per-library sources.
set(RR_BULLET_DIR "${CMAKE_BINARY_DIR}/_deps/bullet3" CACHE PATH "Bullet's sources (tools/web/setup.sh)")
if(NOT EXISTS "${RR_BULLET_DIR}/btBulletDynamicsAll.cpp")
  message(FATAL_ERROR "No Bullet sources in ${RR_BULLET_DIR}: run tools/web/setup.sh ${CMAKE_BINARY_DIR}")
endif()
add_library(rr_web_bullet STATIC
  "${RR_BULLET_DIR}/btLinearMathAll.cpp"
  "${RR_BULLET_DIR}/btBulletCollisionAll.cpp"
  "${RR_BULLET_DIR}/btBulletDynamicsAll.cpp")
target_include_directories(rr_web_bullet SYSTEM PUBLIC "${RR_BULLET_DIR}")
# Bullet's own code is not held to our warnings; -O2 whatever the build type, as Debian builds it.
target_compile_options(rr_web_bullet PRIVATE -O2 -w -fexceptions)
add_library(rr_bullet INTERFACE)
target_link_libraries(rr_bullet INTERFACE rr_web_bullet)

find_package(Threads REQUIRED)

# Every target: C++ exceptions (the game reports bad input by throwing) on the JavaScript-based
# model the prebuilt system libraries come in.
target_compile_options(rr_options INTERFACE -fexceptions)
target_link_options(rr_options INTERFACE -fexceptions)
