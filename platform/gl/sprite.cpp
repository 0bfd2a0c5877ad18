#include "platform/gl/sprite.h"

#include <cmath>
#include <new>

#include "platform/gl/cube_vertex.h"
#include "platform/gl/device_state.h"
#include "platform/gl/state_cache.h"
#include "platform/gl/texture.h"
#include "platform/os/faults.h"

namespace platform {

namespace {

constexpr int SPRITE_BATCH_CAPACITY = 512;

// Blended by their alpha over whatever the scene holds, never hiding the 3D passes drawn after
// them, with linear texels clamped at the picture's edges. Pixels of alpha 0 are blended rather
// than dropped by an alpha test: they blend to exactly what is behind them, so the test could
// change no pixel and would only cost work.
constexpr Pass SPRITE_PASS{.depthTest = false,
                           .depthWrite = false,
                           .cull = CULL_NONE,
                           .blend = {true, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA},
                           .fog = {},
                           .alphaTest = false,
                           .combine = COMBINE_MODULATE,
                           .filter = FILTER_LINEAR,
                           .address = ADDRESS_CLAMP};
constexpr Pass OPAQUE_SPRITE_PASS{.depthTest = false,
                                  .depthWrite = false,
                                  .cull = CULL_NONE,
                                  .blend = {},
                                  .fog = {},
                                  .alphaTest = false,
                                  .combine = COMBINE_MODULATE,
                                  .filter = FILTER_LINEAR,
                                  .address = ADDRESS_CLAMP};

} // namespace

// The sprites of one texture that follow one another in a batch.
struct SpriteRun {
    Texture* texture = nullptr;
    int first = 0;
    int count = 0;
    bool translucent = false; // some sprite of the run is drawn with an alpha below 0xFF
};

struct SpriteBatch {
    Device* device = nullptr;
    GLuint buffer = 0;
    GLuint vertexArray = 0;
    int count = 0;
    int runCount = 0;
    bool begun = false;
    SpriteRun runs[SPRITE_BATCH_CAPACITY];
    CubeVertex vertices[SPRITE_BATCH_CAPACITY * 6] = {};
};

namespace {

// Draws what was batched, in its order: all of it sent to the driver at once, then a draw per
// run of one texture.
void flush(SpriteBatch& sprites) {
    if (sprites.count == 0) {
        sprites.count = 0;
        sprites.runCount = 0;
        return;
    }
    Device& device = *sprites.device;
    // Screen pixels to clip space: whole pixel coordinates are pixel edges, y runs down.
    Matrix screen(1.0f);
    screen[0][0] = 2.0f / static_cast<float>(device.width);
    screen[1][1] = -2.0f / static_cast<float>(device.height);
    screen[3][0] = -1.0f;
    screen[3][1] = 1.0f;
    // New storage for every batch (the data call orphans the old), so no draw still reading the
    // buffer holds up the upload.
    gl::bindArrayBuffer(sprites.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites.count * 6 * sizeof(CubeVertex)),
                 sprites.vertices, GL_STREAM_DRAW);
    for (int i = 0; i < sprites.runCount; ++i) {
        const SpriteRun& run = sprites.runs[i];
        // A texture without alpha drawn in opaque colours covers what is behind it whole: the
        // blend would change no pixel, so it is left out of the work.
        const bool opaque = run.texture->format != FORMAT_A8R8G8B8 && !run.translucent;
        if (prepareDraw(device, opaque ? OPAQUE_SPRITE_PASS : SPRITE_PASS, run.texture,
                        sprites.vertexArray, screen, true)) {
            glDrawArrays(GL_TRIANGLES, run.first * 6, run.count * 6);
        }
    }
    sprites.count = 0;
    sprites.runCount = 0;
}

} // namespace

SpriteBatch* createSpriteBatch(Device* device) {
    if (!device || faultTriggered(FAULT_SPRITE_BATCH_CREATE)) {
        return nullptr;
    }
    SpriteBatch* sprites = new (std::nothrow) SpriteBatch;
    if (!sprites) {
        return nullptr;
    }
    sprites->device = device;
    glGenBuffers(1, &sprites->buffer);
    sprites->vertexArray = makeCubeVertexArray(sprites->buffer);
    return sprites;
}

void releaseSpriteBatch(SpriteBatch* sprites) {
    if (!sprites) {
        return;
    }
    gl::deleteVertexArray(sprites->vertexArray);
    gl::deleteBuffer(sprites->buffer);
    delete sprites;
}

void beginSprites(SpriteBatch* sprites) {
    if (sprites) {
        sprites->begun = true;
        sprites->count = 0;
        sprites->runCount = 0;
    }
}

void drawSprite(SpriteBatch* sprites, Texture* texture, const SpriteRect* source,
                const glm::vec2* scaling, const glm::vec2* rotationCentre, float rotation,
                const glm::vec2* translation, uint32_t colour) {
    if (!sprites || !sprites->begun || !texture) {
        return;
    }
    if (sprites->count == SPRITE_BATCH_CAPACITY) {
        flush(*sprites);
    }
    if (sprites->runCount == 0 || sprites->runs[sprites->runCount - 1].texture != texture) {
        sprites->runs[sprites->runCount++] = {texture, sprites->count, 0, false};
    }
    SpriteRun& run = sprites->runs[sprites->runCount - 1];
    SpriteRect rect = source ? *source : SpriteRect{0, 0, texture->width, texture->height};
    glm::vec2 scale = scaling ? *scaling : glm::vec2(1.0f, 1.0f);
    glm::vec2 centre = rotationCentre ? *rotationCentre : glm::vec2(0.0f, 0.0f);
    glm::vec2 offset = translation ? *translation : glm::vec2(0.0f, 0.0f);
    float width = static_cast<float>(rect.right - rect.left);
    float height = static_cast<float>(rect.bottom - rect.top);
    // Most sprites are not turned: no sine and cosine for them.
    float c = rotation != 0.0f ? std::cos(rotation) : 1.0f;
    float s = rotation != 0.0f ? std::sin(rotation) : 0.0f;
    auto place = [&](float x, float y) {
        glm::vec2 p = glm::vec2(x, y) * scale - centre;
        if (rotation != 0.0f) {
            p = glm::vec2(p.x * c - p.y * s, p.x * s + p.y * c);
        }
        return p + centre + offset;
    };
    float texelU = 1.0f / static_cast<float>(texture->width);
    float texelV = 1.0f / static_cast<float>(texture->height);
    float u0 = static_cast<float>(rect.left) * texelU;
    float u1 = static_cast<float>(rect.right) * texelU;
    float v0 = static_cast<float>(rect.top) * texelV;
    float v1 = static_cast<float>(rect.bottom) * texelV;
    glm::vec2 p0 = place(0.0f, 0.0f);
    glm::vec2 p1 = place(width, 0.0f);
    glm::vec2 p2 = place(0.0f, height);
    glm::vec2 p3 = place(width, height);
    CubeVertex corners[4] = {{p0.x, p0.y, 0.0f, colour, u0, v0},
                             {p1.x, p1.y, 0.0f, colour, u1, v0},
                             {p2.x, p2.y, 0.0f, colour, u0, v1},
                             {p3.x, p3.y, 0.0f, colour, u1, v1}};
    run.translucent = run.translucent || (colour >> 24) != 0xFF;
    ++run.count;
    CubeVertex* out = &sprites->vertices[sprites->count * 6];
    out[0] = corners[0];
    out[1] = corners[1];
    out[2] = corners[2];
    out[3] = corners[1];
    out[4] = corners[3];
    out[5] = corners[2];
    ++sprites->count;
}

void endSprites(SpriteBatch* sprites) {
    if (!sprites || !sprites->begun) {
        return;
    }
    flush(*sprites);
    sprites->begun = false;
}

} // namespace platform
