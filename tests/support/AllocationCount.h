// Counts allocations while work runs: through operator new on this thread
// (a test of a hot path asserts that the count is 0; under a sanitizer,
// malloc on this thread counts as well), or through malloc on
// every thread (a device's own threads, its peer's in the same process and
// the C library's allocations included). Using either links the counting
// allocation functions into the binary.
#pragma once

#include <functional>

long AllocationsDuring(const std::function<void()>& work);
long AllocationsOnEveryThreadDuring(const std::function<void()>& work);
