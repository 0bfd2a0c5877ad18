#include "platform/gl/vertex_buffer.h"

#include <new>
#include <vector>

#include "platform/gl/cube_vertex.h"
#include "platform/gl/device_state.h"
#include "platform/gl/state_cache.h"
#include "platform/os/faults.h"

namespace platform {

VertexBuffer* createVertexBuffer(Device* device, uint32_t length) {
    if (!device || length == 0 || faultTriggered(FAULT_VERTEX_BUFFER_CREATE)) {
        return nullptr;
    }
    VertexBuffer* buffer = new (std::nothrow) VertexBuffer;
    if (!buffer) {
        return nullptr;
    }
    buffer->length = length;
    glGenBuffers(1, &buffer->name);
    gl::bindArrayBuffer(buffer->name);
    const std::vector<unsigned char> zeros(length, 0);
    glBufferData(GL_ARRAY_BUFFER, length, zeros.data(), GL_STREAM_DRAW);
    buffer->vertexArray = makeCubeVertexArray(buffer->name);
    return buffer;
}

void releaseVertexBuffer(VertexBuffer* buffer) {
    if (!buffer) {
        return;
    }
    gl::deleteVertexArray(buffer->vertexArray);
    gl::deleteBuffer(buffer->name);
    gl::deleteBuffer(buffer->indexName);
    delete buffer;
}

bool lockVertexBuffer(VertexBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                      VertexLock lock) {
    if (data) {
        *data = nullptr;
    }
    if (!buffer || !data || buffer->locked || offset >= buffer->length ||
        (size != 0 && size > buffer->length - offset)) {
        return false;
    }
    // The lock is the driver's own memory: a rewriting lock gets fresh storage, so it never
    // waits for a draw still reading the old, and nothing is copied again on unlock. Any other
    // lock reads back what the buffer holds.
    GLbitfield access = lock == VERTEX_LOCK_REWRITE
                            ? GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT
                            : GL_MAP_READ_BIT | GL_MAP_WRITE_BIT;
    gl::bindArrayBuffer(buffer->name);
    *data = glMapBufferRange(GL_ARRAY_BUFFER, offset, size != 0 ? size : buffer->length - offset,
                             access);
    if (!*data) {
        return false;
    }
    buffer->locked = true;
    return true;
}

void unlockVertexBuffer(VertexBuffer* buffer) {
    if (!buffer || !buffer->locked) {
        return;
    }
    buffer->locked = false;
    gl::bindArrayBuffer(buffer->name);
    glUnmapBuffer(GL_ARRAY_BUFFER);
}

uint32_t vertexBufferLength(const VertexBuffer* buffer) {
    return buffer ? buffer->length : 0;
}

bool writeVertexBuffer(VertexBuffer* buffer, uint32_t offset, const void* data, uint32_t size) {
    if (!buffer || !data || buffer->locked || size == 0 || offset >= buffer->length ||
        size > buffer->length - offset) {
        return false;
    }
    gl::bindArrayBuffer(buffer->name);
    glBufferSubData(GL_ARRAY_BUFFER, offset, size, data);
    return true;
}

bool setVertexBufferIndices(VertexBuffer* buffer, const uint16_t* indices, uint32_t count) {
    if (!buffer || !indices || count == 0) {
        return false;
    }
    const uint32_t vertices = buffer->length / sizeof(CubeVertex);
    for (uint32_t i = 0; i < count; ++i) {
        if (indices[i] >= vertices) {
            return false;
        }
    }
    // The indices belong to the buffer's vertex array, which draws with them.
    gl::bindVertexArray(buffer->vertexArray);
    if (buffer->indexName == 0) {
        glGenBuffers(1, &buffer->indexName);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->indexName);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * sizeof(uint16_t),
                 indices, GL_STATIC_DRAW);
    buffer->indexCount = count;
    return true;
}

uint32_t vertexBufferIndexCount(const VertexBuffer* buffer) {
    return buffer ? buffer->indexCount : 0;
}

} // namespace platform
