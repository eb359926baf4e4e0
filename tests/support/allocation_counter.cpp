/*
 * Replaces the global operator new and delete forms with malloc and free, counting each allocation
 * made while the calling thread has counting switched on. Because both the flag and the count are
 * thread_local, one thread's count never includes another thread's allocations.
 */
#include "tests/support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
thread_local long allocations = 0;

void* allocate(std::size_t size) noexcept {
    if (counting) {
        ++allocations;
    }
    // malloc(0) may return null, which operator new would take as failure; asking for one byte
    // keeps a zero-size new valid.
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

namespace veltoria::test {

void startCountingAllocations() {
    allocations = 0;
    counting = true;
}

long stopCountingAllocations() {
    counting = false;
    return allocations;
}

} // namespace veltoria::test

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
// Every delete form calls free, to match the malloc in allocate.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
