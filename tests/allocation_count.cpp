// Counts the program's own allocations: the global operator new, which every C++ container of the
// program goes through, and the C allocator (malloc, calloc, realloc and the aligned forms), which
// this file takes the place of for the whole process and hands on to the C library's own. Only the
// program's own calls count: the software graphics driver compiles its shaders with a C++ compiler
// of its own and keeps its command streams on the heap. Those are counted apart, as every
// allocation of the process. Under AddressSanitizer the counting is left out, so that its own
// allocator and checks stay.

#include "tests/allocation_count.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> everyAllocation{0};
const void* programBase = nullptr;

const void* baseOf(const void* code) {
    Dl_info info{};
    return dladdr(code, &info) ? info.dli_fbase : nullptr;
}

// The loaded segments of the program and of the C and C++ runtimes, found once when counting
// starts: an address is placed among them by comparisons alone. (dladdr would also look for the
// nearest symbol, a walk through the whole symbol table of a library as large as the driver's
// compiler, on every frame of every allocation.)
struct CodeRange {
    uintptr_t low = 0;
    uintptr_t high = 0;
};
constexpr int MAX_RANGES = 64;
CodeRange ownRanges[MAX_RANGES]; // the program's and the runtimes'
int ownRangeCount = 0;

bool isRuntime(const char* name) {
    return std::strstr(name, "libstdc++") || std::strstr(name, "libc.so") ||
           std::strstr(name, "libgcc");
}

int noteOwnRanges(dl_phdr_info* info, size_t, void*) {
    const bool program = reinterpret_cast<const void*>(info->dlpi_addr) == programBase ||
                         (info->dlpi_name && info->dlpi_name[0] == 0);
    if (!program && !(info->dlpi_name && isRuntime(info->dlpi_name))) {
        return 0;
    }
    for (int i = 0; i < info->dlpi_phnum && ownRangeCount < MAX_RANGES; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD) {
            const uintptr_t low = info->dlpi_addr + segment.p_vaddr;
            ownRanges[ownRangeCount++] = {low, low + segment.p_memsz};
        }
    }
    return 0;
}

bool inOwnRanges(uintptr_t address) {
    for (int i = 0; i < ownRangeCount; ++i) {
        if (address >= ownRanges[i].low && address < ownRanges[i].high) {
            return true;
        }
    }
    return false;
}

// Whether any loaded object holds the address (code made at run time is in none).
int findHolder(dl_phdr_info* info, size_t, void* data) {
    const uintptr_t address = *static_cast<const uintptr_t*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const uintptr_t low = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && address >= low && address < low + segment.p_memsz) {
            return 1;
        }
    }
    return 0;
}

// False when some other library than the C and C++ runtimes stands between the program and the
// allocation: the driver asked for it.
[[maybe_unused]] bool madeByTheProgram() {
    void* frames[64];
    int depth = backtrace(frames, 64);
    for (int i = 1; i < depth; ++i) {
        uintptr_t address = reinterpret_cast<uintptr_t>(frames[i]);
        if (!inOwnRanges(address) && dl_iterate_phdr(findHolder, &address) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

AllocationCount::AllocationCount() {
    programBase = baseOf(reinterpret_cast<const void*>(&baseOf));
    ownRangeCount = 0;
    dl_iterate_phdr(noteOwnRanges, nullptr);
    allocations = 0;
    everyAllocation = 0;
    counting = true;
}

AllocationCount::~AllocationCount() {
    counting = false;
}

long AllocationCount::allocationsMade() {
    counting = false;
    return allocations;
}

long AllocationCount::allAllocations() {
    counting = false;
    return everyAllocation;
}

#ifndef __SANITIZE_ADDRESS__

namespace {

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

// One allocation asked for, counted once however many allocators it passes through (operator new
// comes down to malloc).
void note() noexcept {
    thread_local bool looking = false; // the backtrace may allocate for itself
    if (counting && !looking) {
        looking = true;
        ++everyAllocation;
        if (madeByTheProgram()) {
            ++allocations;
        }
        looking = false;
    }
}

bool isPowerOfTwo(std::size_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

// Every form of the global operator new comes here, and every form of delete goes to free, so
// that the pairs match whoever allocates (the sanitizers check that they do).
void* take(std::size_t size, std::size_t alignment) noexcept {
    note();
    if (alignment <= alignof(std::max_align_t)) {
        return __libc_malloc(size ? size : 1);
    }
    return __libc_memalign(alignment, size ? size : 1);
}

void* takeOrThrow(std::size_t size, std::size_t alignment) {
    if (void* memory = take(size, alignment)) {
        return memory;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return takeOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
    return takeOrThrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return takeOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return takeOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return take(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return take(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return take(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return take(size, static_cast<std::size_t>(alignment));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete" // every operator new above takes malloc's
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop

// The C allocator of the whole process: counted, then the C library's own. free stays the C
// library's, which takes back what these hand out.
extern "C" {
void* malloc(std::size_t size) {
    note();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    note();
    return __libc_calloc(count, size);
}
void* realloc(void* memory, std::size_t size) {
    note();
    return __libc_realloc(memory, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    note();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
    if (!isPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) {
        return EINVAL;
    }
    note();
    void* taken = __libc_memalign(alignment, size);
    if (!taken) {
        return ENOMEM;
    }
    *memory = taken;
    return 0;
}
}
#endif
