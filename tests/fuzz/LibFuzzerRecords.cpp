// libFuzzer entry for the server records.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tv::fuzz::RecordsOneInput(data, size);
}
