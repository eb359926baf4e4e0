#pragma once

// Counts the allocations a thread makes, through a replaced global operator new. Linking this
// library replaces operator new for the whole executable, so it belongs only in executables of
// allocation checks.

namespace veltoria::test {

/// Starts counting the calling thread's allocations from zero.
void startCountingAllocations();
/// Stops counting and returns how many allocations the calling thread made since the start.
long stopCountingAllocations();

/// The number of allocations the calling thread makes while it runs `work`.
template <class Work> long allocationsDuring(Work&& work) {
    startCountingAllocations();
    work();
    return stopCountingAllocations();
}

} // namespace veltoria::test
