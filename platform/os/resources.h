#pragma once
// Data embedded in the program file (pictures, sounds), found by type and numeric resource id.

#include <cstddef>
#include <cstdint>

namespace platform {

enum ResourceType : int32_t {
    RESOURCE_NONE = 0,
    RESOURCE_PICTURE = 1, // data/pictures: PNG files
    RESOURCE_SOUND = 2,   // data/sounds: MP3 effects and Ogg Vorbis music
};

struct EmbeddedResource {
    ResourceType type;
    int32_t id;
    const char* fileName;
    const unsigned char* begin;
    const unsigned char* end;
};

struct ResourceData {
    const unsigned char* bytes = nullptr; // null when there is no such resource
    size_t size = 0;
};

// The embedded resource of this type and id; bytes is null when there is none.
ResourceData findResource(ResourceType type, int32_t id);

// Gives the system back the memory of resource bytes that have been decoded and are not needed
// again: the whole pages they fill are dropped from the process, and read again from the
// program file should they be touched later. The bytes stay valid. Bytes that are not a
// resource's are left as they are.
void releaseResourcePages(ResourceData data);

// The launcher's font file (a TrueType face), built in so that no font is needed at run time.
ResourceData embeddedDialogFont();

// The whole table, for tools and tests that walk every resource.
extern const EmbeddedResource embeddedResources[];
extern const int embeddedResourceCount;

} // namespace platform
