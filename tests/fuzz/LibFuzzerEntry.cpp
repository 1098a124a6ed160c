// libFuzzer entry: each fuzz executable is built from this file with TURREVANE_FUZZ_ENTRY naming
// one of the entries of FuzzTargets.h.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tv::fuzz::TURREVANE_FUZZ_ENTRY(data, size);
}
