# Hardened builds, each in a build directory of its own:
#   TOLVANE_SANITIZE  the sanitizers of TOLVANE_SANITIZERS (AddressSanitizer and
#                     UndefinedBehaviorSanitizer, or ThreadSanitizer alone) on every target; the
#                     first fault stops the program.
#   TOLVANE_FUZZ      the sanitizers of TOLVANE_FUZZ_SANITIZERS plus libFuzzer's coverage
#                     instrumentation, and the fuzz targets in tests/fuzz (clang only).
option(TOLVANE_SANITIZE "Build with the sanitizers of TOLVANE_SANITIZERS" OFF)
set(TOLVANE_SANITIZERS "address,undefined" CACHE STRING "Sanitizers of the sanitizer build")
option(TOLVANE_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
# AddressSanitizer makes every fresh page of memory costly, and each scan takes a 2 MiB frame
# chunk: long fuzz passes of the scan run with "undefined" alone to get through their runs.
set(TOLVANE_FUZZ_SANITIZERS "address,undefined" CACHE STRING "Sanitizers of the fuzz build")

if(TOLVANE_SANITIZE)
  set(tolvane_sanitizers ${TOLVANE_SANITIZERS})
elseif(TOLVANE_FUZZ)
  set(tolvane_sanitizers ${TOLVANE_FUZZ_SANITIZERS})
endif()
if(tolvane_sanitizers)
  set(tolvane_sanitizer_flags -fsanitize=${tolvane_sanitizers} -fno-sanitize-recover=all
                              -fno-omit-frame-pointer)
  add_compile_options(${tolvane_sanitizer_flags})
  add_link_options(${tolvane_sanitizer_flags})
endif()

if(TOLVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TOLVANE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage feedback for all code under test; only the fuzz targets link libFuzzer's main().
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
