// Counts heap allocations two ways while counting is on: calls of operator new, and calls of malloc,
// calloc and realloc from anywhere (C code and the standard library included).
#pragma once

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

namespace bench {

struct HeapCounts {
    uint64_t news = 0;
    uint64_t mallocs = 0;

    HeapCounts& operator+=(const HeapCounts& other) {
        news += other.news;
        mallocs += other.mallocs;
        return *this;
    }
};

void StartCountingHeap();
HeapCounts StopCountingHeap();

// Sets the counters new_per_<unit> and malloc_per_<unit>: the calls counted over `count` units.
inline void ReportHeap(benchmark::State& state, const HeapCounts& heap, int64_t count,
                       const std::string& unit = "frame") {
    state.counters["new_per_" + unit] = static_cast<double>(heap.news) / static_cast<double>(count);
    state.counters["malloc_per_" + unit] = static_cast<double>(heap.mallocs) / static_cast<double>(count);
}

} // namespace bench
