#include "AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gWatching{false};
std::atomic<std::size_t> gRefuseFrom{0};
std::atomic<std::size_t> gLargest{0};
std::atomic<std::size_t> gRefused{0};

void* Take(std::size_t size) {
    if (gWatching.load(std::memory_order_relaxed)) {
        std::size_t seen = gLargest.load(std::memory_order_relaxed);
        while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {
        }
        const std::size_t limit = gRefuseFrom.load(std::memory_order_relaxed);
        if (limit != 0 && size >= limit) {
            gRefused.fetch_add(1);
            throw std::bad_alloc();
        }
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Take(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace testsupport {

AllocationProbe::AllocationProbe(std::size_t refuseFrom) {
    gLargest = 0;
    gRefused = 0;
    gRefuseFrom = refuseFrom;
    gWatching = true;
}

AllocationProbe::~AllocationProbe() {
    gWatching = false;
    gRefuseFrom = 0;
}

std::size_t AllocationProbe::Largest() const { return gLargest.load(); }
std::size_t AllocationProbe::Refused() const { return gRefused.load(); }

}  // namespace testsupport
