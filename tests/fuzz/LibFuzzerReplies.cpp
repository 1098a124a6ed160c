// libFuzzer entry for the reply handlers.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tv::fuzz::ReplyHandlersOneInput(data, size);
}
