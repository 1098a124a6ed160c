// Counts heap allocations made through operator new while counting is on.
#pragma once

#include <cstdint>

namespace bench {

void StartCountingAllocations();
// Stops counting and returns how many allocations happened since the start.
uint64_t StopCountingAllocations();

} // namespace bench
