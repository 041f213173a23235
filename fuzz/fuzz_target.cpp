// One libFuzzer target; FUZZ_KIND names the kind of input it feeds (see FuzzHarness.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init(TETHERLINE_ASSETS);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadOne(FUZZ_KIND, data, size);
    return 0;
}
