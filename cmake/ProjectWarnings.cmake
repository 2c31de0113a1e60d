# Warnings as errors for the project's own targets only; third-party headers come in as SYSTEM.
function(tolvane_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion -Werror)
endfunction()
