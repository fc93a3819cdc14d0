# Every library comes from Debian's packages (tools/setup.sh installs them); nothing is downloaded.
# Backends inside engine/ are the only code that includes these libraries' headers.
# The browser build (emscripten) makes the same targets its own way.
if(EMSCRIPTEN)
  include(RoundRushWeb)
  return()
endif()

find_package(PkgConfig REQUIRED)
find_package(glm REQUIRED CONFIG)
find_package(nlohmann_json 3.11 REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

# Bullet's own CMake config is broken on Debian 12 (relative include dir, a library it does not
# ship); its pkg-config file is right.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
if(NOT TARGET rr_bullet)
  add_library(rr_bullet INTERFACE)
  target_link_libraries(rr_bullet INTERFACE PkgConfig::BULLET)
endif()

if(RR_BUILD_TESTS)
  find_package(GTest REQUIRED CONFIG)
endif()
if(RR_BUILD_BENCH)
  find_package(benchmark REQUIRED CONFIG)
endif()
if(RR_BUILD_APP)
  find_package(CLI11 REQUIRED CONFIG)
endif()
