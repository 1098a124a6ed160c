/*
 * Replaces malloc, calloc, realloc and free, and the global new and delete, for the whole process.
 * Each allocation checks one shared flag, bumps the counter of its kind when the flag is set, and
 * passes the work to glibc. Releases are passed on uncounted.
 */
#include "HeapCounter.h"

#include <atomic>
#include <cstddef>
#include <new>

// glibc's own entry points, so the counting wrappers below can hand the work on.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);
extern "C" void __libc_free(void* block);

namespace {

// Constant-initialised, so allocations made before main already find valid values.
std::atomic<bool> gCounting{false};
std::atomic<uint64_t> gNews{0};
std::atomic<uint64_t> gMallocs{0};

void CountMalloc() {
    if (gCounting.load(std::memory_order_relaxed)) {
        gMallocs.fetch_add(1, std::memory_order_relaxed);
    }
}

void* New(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) {
        gNews.fetch_add(1, std::memory_order_relaxed);
    }
    // Straight to glibc, so a new is not counted a second time as a malloc.
    if (void* p = __libc_malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

extern "C" {
void* malloc(std::size_t size) {
    CountMalloc();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    CountMalloc();
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
    CountMalloc();
    return __libc_realloc(block, size);
}
void free(void* block) {
    __libc_free(block);
}
}

void* operator new(std::size_t size) {
    return New(size);
}
void* operator new[](std::size_t size) {
    return New(size);
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    __libc_free(p);
}

namespace bench {

void StartCountingHeap() {
    // The counters are cleared before the flag goes up, so no counted call is wiped.
    gNews.store(0);
    gMallocs.store(0);
    gCounting.store(true);
}

HeapCounts StopCountingHeap() {
    // Counting ends before the totals are read.
    gCounting.store(false);
    return {gNews.load(), gMallocs.load()};
}

} // namespace bench
