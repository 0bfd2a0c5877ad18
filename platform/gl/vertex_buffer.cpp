#include "platform/gl/vertex_buffer.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/gl/cube_vertex.h"
#include "platform/gl/device_state.h"
#include "platform/gl/state_cache.h"
#include "platform/os/faults.h"

namespace platform {

namespace {

// Room past the data in a buffer written in place, so that its data can start where a copy into
// it runs at full speed.
constexpr uint32_t PLACEMENT_ROOM = 4096;
constexpr GLbitfield KEPT_MAPPING =
    GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;

bool storageCanStayMapped() {
    return epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage");
}

// Storage that stays mapped; false, with the buffer left as it was, where the driver refuses it.
bool keepStorageMapped(VertexBuffer& buffer) {
    const std::vector<unsigned char> zeros(buffer.length + PLACEMENT_ROOM, 0);
    glBufferStorage(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(zeros.size()), zeros.data(),
                    KEPT_MAPPING);
    buffer.kept = static_cast<unsigned char*>(
        glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(zeros.size()), KEPT_MAPPING));
    return buffer.kept != nullptr;
}

// What is written next must not reach a draw given before it: the driver may still be reading.
void waitForDraws(VertexBuffer& buffer) {
    if (!buffer.drawnSinceWrite) {
        return;
    }
    buffer.drawnSinceWrite = false;
    if (GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) {
        constexpr GLuint64 SECOND = 1000000000;
        glClientWaitSync(drawn, GL_SYNC_FLUSH_COMMANDS_BIT, SECOND);
        glDeleteSync(drawn);
    }
}

// A copy runs a twentieth slower where its target lies a little past its source within 4 KiB
// (each load waits for the stores it seems to follow); half a page apart, it does not.
uint32_t placementFor(const VertexBuffer& buffer, const void* source) {
    const uintptr_t apart =
        (reinterpret_cast<uintptr_t>(source) + 2048 - reinterpret_cast<uintptr_t>(buffer.kept)) %
        4096;
    return static_cast<uint32_t>(apart / sizeof(CubeVertex) * sizeof(CubeVertex));
}

} // namespace

VertexBuffer* createVertexBuffer(Device* device, uint32_t length, VertexBufferUse use) {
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
    if (use != VERTEX_BUFFER_WRITTEN_IN_PLACE || !storageCanStayMapped() ||
        !keepStorageMapped(*buffer)) {
        const std::vector<unsigned char> zeros(length, 0);
        glBufferData(GL_ARRAY_BUFFER, length, zeros.data(), GL_STREAM_DRAW);
    }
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
    if (buffer->kept) {
        waitForDraws(*buffer);
        *data = buffer->kept + buffer->placement + offset;
        buffer->locked = true;
        return true;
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
    if (buffer->kept) {
        return; // coherent: what was written is seen by the next draw
    }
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
    if (buffer->kept) {
        waitForDraws(*buffer);
        // A whole write may move the data; the vertex layout follows it.
        const uint32_t placement =
            offset == 0 && size == buffer->length ? placementFor(*buffer, data) : buffer->placement;
        if (placement != buffer->placement) {
            buffer->placement = placement;
            placeCubeVertexArray(buffer->vertexArray, buffer->name, placement);
        }
        std::memcpy(buffer->kept + placement + offset, data, size);
        return true;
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
