#include "platform/os/resources.h"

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

} // namespace platform
