#pragma once
// Vertex buffers of CubeVertex, the one vertex layout, refilled as the game goes: a lock that
// rewrites the buffer hands out memory at once, never waiting for the draw of the previous frame;
// any other reads back what the buffer holds.

#include <cstdint>

#include "platform/gl/device.h"

namespace platform {

struct VertexBuffer;

// How a buffer is filled: through locks, or by writeVertexBuffer alone, in which case, where the
// driver allows, its storage stays mapped for the run and a write is a plain copy into it once no
// draw still reads what it replaces.
enum VertexBufferUse : uint8_t { VERTEX_BUFFER_LOCKED, VERTEX_BUFFER_WRITTEN_IN_PLACE };
// A buffer of length bytes, zero-filled; null on failure (also for a length of 0).
VertexBuffer* createVertexBuffer(Device* device, uint32_t length,
                                 VertexBufferUse use = VERTEX_BUFFER_LOCKED);
void releaseVertexBuffer(VertexBuffer* buffer);
// What a lock is for: to read and change what the buffer holds, or to write all of the range anew,
// whatever it held, without waiting for a draw that still reads it.
enum VertexLock : uint8_t { VERTEX_LOCK_READ_WRITE, VERTEX_LOCK_REWRITE };
// size 0 locks from offset to the end. False (and data null) when it cannot be locked.
bool lockVertexBuffer(VertexBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                      VertexLock lock = VERTEX_LOCK_READ_WRITE);
void unlockVertexBuffer(VertexBuffer* buffer);
uint32_t vertexBufferLength(const VertexBuffer* buffer);

// Writes size bytes at offset without a lock, for a few vertices changed in a buffer otherwise
// kept; false when the buffer is locked or the range does not fit.
bool writeVertexBuffer(VertexBuffer* buffer, uint32_t offset, const void* data, uint32_t size);

// A triangle list's indices kept with the buffer, for drawTriangleRuns, which takes the vertices
// in an order other than the stored one. False, with none kept, when an index is past the
// buffer's vertices or they cannot be stored.
bool setVertexBufferIndices(VertexBuffer* buffer, const uint16_t* indices, uint32_t count);
uint32_t vertexBufferIndexCount(const VertexBuffer* buffer);

} // namespace platform
