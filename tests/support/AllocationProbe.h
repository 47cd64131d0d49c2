#pragma once
// Watches the program's heap from inside a test: the largest single request
// while watching, and requests of at least a given size refused on purpose,
// from any thread. Linked into one test program, it replaces operator new.
#include <cstddef>

namespace testsupport {

class AllocationProbe {
public:
    // refuseFrom: requests of at least this many bytes throw std::bad_alloc (0: none).
    explicit AllocationProbe(std::size_t refuseFrom = 0);
    ~AllocationProbe();
    std::size_t Largest() const;
    std::size_t Refused() const;
};

}  // namespace testsupport
