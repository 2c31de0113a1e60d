#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the run when a rule is broken; libFuzzer then keeps the input as a crash file.
#define FUZZ_REQUIRE(condition)                                                         \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (false)
