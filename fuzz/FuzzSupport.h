#pragma once
// Shared by the fuzz targets: an invariant that does not hold is a crash,
// so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#define SW_FUZZ_CHECK(cond)                                                              \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                \
        }                                                                                \
    } while (0)
