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

# Every shared library a program needs costs the loader its symbol lookups at each start (a
# headless start made ~10,800, ~1,900 of them for SQLite's and stb's). Where Debian ships their
# archives they are linked into the programs instead.
option(RR_LINK_STATIC_LIBS "Link SQLite and stb from their static archives when installed" ON)
if(RR_LINK_STATIC_LIBS)
  find_package(Threads REQUIRED)
  find_library(RR_SQLITE3_ARCHIVE NAMES libsqlite3.a)
  if(RR_SQLITE3_ARCHIVE)
    set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${RR_SQLITE3_ARCHIVE}")
    set_property(TARGET SQLite::SQLite3 APPEND PROPERTY INTERFACE_LINK_LIBRARIES Threads::Threads
                                                                                ${CMAKE_DL_LIBS} m)
  endif()
  find_library(RR_STB_ARCHIVE NAMES libstb.a HINTS ${STB_LIBRARY_DIRS})
  if(RR_STB_ARCHIVE)
    set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_LINK_LIBRARIES "${RR_STB_ARCHIVE};m")
  endif()
endif()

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
