// Counts the program's own calls of the global operator new, which every C++ container of the
// program goes through. Only the program's own calls count: the software graphics driver compiles
// its shaders with a C++ compiler of its own. Under AddressSanitizer the counting is left out, so
// that its own new and delete checks stay.

#include "tests/allocation_count.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
const void* programBase = nullptr;

const void* baseOf(const void* code) {
    Dl_info info{};
    return dladdr(code, &info) ? info.dli_fbase : nullptr;
}

// False when some other library than the C and C++ runtimes stands between the program and the
// allocation: the driver asked for it.
[[maybe_unused]] bool madeByTheProgram() {
    void* frames[64];
    int depth = backtrace(frames, 64);
    for (int i = 1; i < depth; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info) || !info.dli_fname || info.dli_fbase == programBase) {
            continue;
        }
        const char* name = info.dli_fname;
        if (!std::strstr(name, "libstdc++") && !std::strstr(name, "libc.so") &&
            !std::strstr(name, "libgcc")) {
            return false;
        }
    }
    return true;
}

} // namespace

AllocationCount::AllocationCount() {
    programBase = baseOf(reinterpret_cast<const void*>(&baseOf));
    allocations = 0;
    counting = true;
}

AllocationCount::~AllocationCount() {
    counting = false;
}

long AllocationCount::allocationsMade() {
    counting = false;
    return allocations;
}

#ifndef __SANITIZE_ADDRESS__

namespace {

// Every form of the global operator new comes here, and every form of delete goes to free, so
// that the pairs match whoever allocates (the sanitizers check that they do).
void* take(std::size_t size, std::size_t alignment) noexcept {
    thread_local bool looking = false; // the backtrace may allocate for itself
    if (counting && !looking) {
        looking = true;
        if (madeByTheProgram()) {
            ++allocations;
        }
        looking = false;
    }
    void* memory = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        memory = std::malloc(size ? size : 1);
    } else if (posix_memalign(&memory, alignment, size ? size : 1) != 0) {
        memory = nullptr;
    }
    return memory;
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
#endif
