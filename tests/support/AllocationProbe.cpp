#include "AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
// The probe stands in for ThreadSanitizer's own operator new and delete, so
// TSan takes every allocation for the probe's: a block Qt's thread pool frees
// after Qt's own uninstrumented locks handed it over would look like a race
// of ours. The allocator's own bookkeeping is kept out of its sight; every
// access our code makes to the memory is still watched.
struct Unwatched {
    Unwatched() { AnnotateIgnoreWritesBegin(__FILE__, __LINE__); }
    ~Unwatched() { AnnotateIgnoreWritesEnd(__FILE__, __LINE__); }
    Unwatched(const Unwatched&) = delete;
    Unwatched& operator=(const Unwatched&) = delete;
};
#else
struct Unwatched {};
#endif

void* Allocate(std::size_t size) {
    [[maybe_unused]] const Unwatched unwatched;
    return std::malloc(size);
}

void Free(void* p) {
    [[maybe_unused]] const Unwatched unwatched;
    std::free(p);
}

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
    if (void* p = Allocate(size == 0 ? 1 : size)) return p;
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
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }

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
