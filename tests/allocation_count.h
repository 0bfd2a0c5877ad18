#pragma once
// Counts the allocations the program itself makes through the global operator new, for the tests
// that nothing is allocated per frame. The counting is left out under AddressSanitizer.

#ifndef __SANITIZE_ADDRESS__
constexpr bool allocationsCounted = true;
#else
constexpr bool allocationsCounted = false;
#endif

// Counts the allocations made between its construction and allocationsMade().
class AllocationCount {
  public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    long allocationsMade();
};
