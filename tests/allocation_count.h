#pragma once
// Counts the allocations the program itself makes through the global operator new and the C
// allocator (malloc and its kin), for the tests that nothing is allocated per frame. The counting
// is left out under AddressSanitizer.

#ifndef __SANITIZE_ADDRESS__
constexpr bool allocationsCounted = true;
#else
constexpr bool allocationsCounted = false;
#endif

// Counts the allocations made between its construction and allocationsMade(): the program's own
// (none made through another library, such as the graphics driver, on the way), and apart every
// allocation of the process on any thread.
class AllocationCount {
  public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    long allocationsMade();
    long allAllocations(); // the driver's and the libraries' too
};
