#pragma once

// What the fuzz targets share: an expectation that fails ends the run at
// once, so the fuzzer keeps the input that broke it.

#include <cstdlib>

namespace ostfuzz {

inline void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace ostfuzz
