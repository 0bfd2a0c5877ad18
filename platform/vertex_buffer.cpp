/*
 * Keeps a vertex buffer as a copy in ordinary memory beside a GL buffer of the same length. A lock
 * hands out a pointer into the copy, and the matching unlock uploads the whole copy, whatever
 * range was locked. Creation and unlocking leave the buffer bound to GL_ARRAY_BUFFER.
 */
#include "platform/vertex_buffer.h"

#include <new>

#include "platform/device_state.h"
#include "platform/faults.h"
#include "platform/pipeline.h"

namespace platform {

VertexBuffer* createVertexBuffer(Device* device, uint32_t length, uint32_t, uint32_t vertexFormat,
                                 MemoryPool) {
    if (!device || length == 0 || vertexFormat != VERTEX_FORMAT_CUBE ||
        faultTriggered(FAULT_VERTEX_BUFFER_CREATE)) {
        return nullptr;
    }
    VertexBuffer* buffer = new (std::nothrow) VertexBuffer;
    if (!buffer) {
        return nullptr;
    }
    buffer->length = length;
    buffer->shadow.assign(length, 0);
    glGenBuffers(1, &buffer->name);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    glBufferData(GL_ARRAY_BUFFER, length, buffer->shadow.data(), GL_STREAM_DRAW);
    return buffer;
}

void releaseVertexBuffer(VertexBuffer* buffer) {
    if (!buffer) {
        return;
    }
    glDeleteBuffers(1, &buffer->name);
    delete buffer;
}

bool lockVertexBuffer(VertexBuffer* buffer, uint32_t offset, uint32_t size, void** data, uint32_t) {
    if (data) {
        *data = nullptr;
    }
    // Testing the offset first keeps the subtraction from wrapping, and offset + size is never
    // formed, so it cannot overflow: with length 100 and offset 90, size 20 exceeds 10 and is
    // refused. Size 0 skips the range test.
    if (!buffer || !data || buffer->locked || offset >= buffer->length ||
        (size != 0 && size > buffer->length - offset)) {
        return false;
    }
    buffer->locked = true;
    *data = buffer->shadow.data() + offset;
    return true;
}

void unlockVertexBuffer(VertexBuffer* buffer) {
    if (!buffer || !buffer->locked) {
        return;
    }
    buffer->locked = false;
    // Fresh storage for every refill: the driver never waits for a draw still reading the old.
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    glBufferData(GL_ARRAY_BUFFER, buffer->length, buffer->shadow.data(), GL_STREAM_DRAW);
}

uint32_t vertexBufferLength(const VertexBuffer* buffer) {
    return buffer ? buffer->length : 0;
}

} // namespace platform
