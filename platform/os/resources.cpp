#include "platform/os/resources.h"

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

ResourceData findResource(ResourceType type, int32_t id) {
    for (int i = 0; i < embeddedResourceCount; ++i) {
        const EmbeddedResource& entry = embeddedResources[i];
        if (entry.type == type && entry.id == id) {
            return {entry.begin, static_cast<size_t>(entry.end - entry.begin)};
        }
    }
    return {};
}

namespace {

bool embedded(ResourceData data) {
    const ResourceData font = embeddedDialogFont();
    if (data.bytes >= font.bytes && data.bytes + data.size <= font.bytes + font.size) {
        return true;
    }
    for (int i = 0; i < embeddedResourceCount; ++i) {
        const EmbeddedResource& entry = embeddedResources[i];
        if (data.bytes >= entry.begin && data.bytes + data.size <= entry.end) {
            return true;
        }
    }
    return false;
}

} // namespace

void releaseResourcePages(ResourceData data) {
    // Bytes from anywhere else (a test's own picture) are left alone: dropped, they would be lost.
    if (!data.bytes || data.size == 0 || !embedded(data)) {
        return;
    }
    // Only pages the bytes fill alone: their neighbours may be in use. The resources lie in the
    // program's read-only data, which is never written, so a dropped page comes back as it was.
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data.bytes) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data.bytes) + data.size) / page * page;
    if (end > first) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
    }
}

} // namespace platform
