// Counts heap allocations two ways while counting is on: calls of operator new, and calls of malloc,
// calloc and realloc from anywhere (C code and the standard library included).
#pragma once

#include <cstdint>

namespace bench {

struct HeapCounts {
    uint64_t news = 0;
    uint64_t mallocs = 0;
};

void StartCountingHeap();
HeapCounts StopCountingHeap();

} // namespace bench
