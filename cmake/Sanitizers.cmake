# Hardened builds, each in a build directory of its own:
#   TOLVANE_SANITIZE  AddressSanitizer and UndefinedBehaviorSanitizer on every target; the first
#                     fault stops the program.
#   TOLVANE_FUZZ      the same sanitizers plus libFuzzer's coverage instrumentation, and the fuzz
#                     targets in tests/fuzz (clang only).
option(TOLVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TOLVANE_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(TOLVANE_SANITIZE OR TOLVANE_FUZZ)
  set(tolvane_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all
                         -fno-omit-frame-pointer)
  add_compile_options(${tolvane_sanitizers})
  add_link_options(${tolvane_sanitizers})
endif()

if(TOLVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TOLVANE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage feedback for all code under test; only the fuzz targets link libFuzzer's main().
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
