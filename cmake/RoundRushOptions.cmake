# Compiler settings shared by every Round Rush target, applied through the rr_options interface target
# so that a parent project's own flags are left alone.
add_library(rr_options INTERFACE)
target_compile_features(rr_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(rr_options INTERFACE -Wall -Wextra -Wpedantic)
  if(RR_WARNINGS_AS_ERRORS)
    target_compile_options(rr_options INTERFACE -Werror)
    # GCC 12 at -O3 reports -Wrestrict inside inlined std::string code of its own library (a known
    # false positive); keep it a warning so Release builds with -Werror still go through.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(rr_options INTERFACE -Wno-error=restrict)
    endif()
  endif()
  if(RR_SANITIZE)
    target_compile_options(rr_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                -fno-sanitize-recover=undefined)
    target_link_options(rr_options INTERFACE -fsanitize=address,undefined)
  endif()
endif()
