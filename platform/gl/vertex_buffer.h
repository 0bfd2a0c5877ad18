#pragma once
// Vertex buffers in the one vertex format. Dynamic buffers are refilled every frame: a lock hands
// out memory at once, never waiting for the draw of the previous frame, and reads back what the
// buffer holds.

#include <cstdint>

#include "platform/gl/device.h"

namespace platform {

struct VertexBuffer;

// The one vertex format: position, diffuse colour, one texture coordinate pair (CubeVertex).
constexpr uint32_t VERTEX_FORMAT_CUBE = 0x142;

enum : uint32_t { USAGE_WRITE_ONLY = 0x8, USAGE_DYNAMIC = 0x200 };
enum MemoryPool : int32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1 };
enum : uint32_t { LOCK_READ_ONLY = 0x10, LOCK_NO_OVERWRITE = 0x1000, LOCK_DISCARD = 0x2000 };

// Null on failure. Only the one vertex format is accepted.
VertexBuffer* createVertexBuffer(Device* device, uint32_t length, uint32_t usage,
                                 uint32_t vertexFormat, MemoryPool pool);
void releaseVertexBuffer(VertexBuffer* buffer);
// size 0 locks from offset to the end. False (and data null) when it cannot be locked.
bool lockVertexBuffer(VertexBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                      uint32_t flags);
void unlockVertexBuffer(VertexBuffer* buffer);
uint32_t vertexBufferLength(const VertexBuffer* buffer);

// Writes size bytes at offset without a lock, for a few vertices changed in a buffer otherwise
// kept; false when the buffer is locked or the range does not fit.
bool writeVertexBuffer(VertexBuffer* buffer, uint32_t offset, const void* data, uint32_t size);

// A triangle list's indices kept with the buffer, for drawIndexedRuns, which takes the vertices
// in an order other than the stored one. False, with none kept, when an index is past the
// buffer's vertices or they cannot be stored.
bool setVertexBufferIndices(VertexBuffer* buffer, const uint16_t* indices, uint32_t count);
uint32_t vertexBufferIndexCount(const VertexBuffer* buffer);

} // namespace platform
