/*
 * Creates, hands out for pixel access and releases the textures, the sprite batch and the dynamic
 * vertex buffers that the game draws with. createGraphicsResources walks a table of texture steps,
 * then makes the batch and the buffers, and stops at the first failure with a line in the error
 * log. What was made before a failure stays in the shared pointers; releaseGraphicsResources copes
 * with such a partial set, because a null pointer means there is nothing to release. The pictures
 * come through a replaceable source function, which has to be set before the creation to have an
 * effect on it.
 */
#include "runtime/graphics_resources.h"

#include "platform/cube_vertex.h"
#include "platform/failure_reason.h"
#include "platform/pipeline.h"
#include "runtime/error_log.h"
#include "runtime/window_devices.h"

// Indexed by TextureId, not by the order of creation in textureSteps; a new texture needs its
// entry at the position of its id.
const int32_t texturePictureIds[TEXTURE_COUNT] = {148, 150, 151, 179, 152, 170, 154, 171, 164, 157};

platform::Texture* textures[TEXTURE_COUNT] = {};
platform::SpriteBatch* spriteBatch = nullptr;
platform::VertexBuffer* towerVB = nullptr;
platform::VertexBuffer* backgroundMystVB = nullptr;
platform::VertexBuffer* particleVB = nullptr;

namespace {

platform::ResourceData builtInPicture(int32_t id) {
    return platform::findResource(platform::RESOURCE_PICTURE, id);
}

// Asked for each picture during creation; never null, since setPictureSource puts the built-in one
// back for a null argument.
PictureSource pictureSource = builtInPicture;

// One texture to create: keyed ones are loaded with COLOUR_KEY_GREY as their colour key, and
// failure is the line logged when no texture results.
struct TextureStep {
    TextureId id;
    bool keyed;
    const char* failure;
};

// The order of creation; the 32-bit test follows INGAMEOPTIONS.
const TextureStep textureSteps[] = {
    {TEXTURE_CRYSTAL, false, "DX_TXT - cannot initialize CRYSTAL texture"},
    {TEXTURE_MYST, false, "DX_TXT - cannot initialize MYST texture"},
    {TEXTURE_FADE, false, "DX_TXT - cannot initialize FADE texture"},
    {TEXTURE_FADEWHITE, false, "DX_TXT - cannot initialize FADEWHITE texture"},
    {TEXTURE_MMBACK, false, "DX_TXT - cannot initialize MMBack texture"},
    {TEXTURE_OPTIONS, true, "DX_TXT - cannot initialize OPTIONS texture"},
    {TEXTURE_INGAMEOPTIONS, true, "DX_TXT - cannot initialize INGAMEOPTIONS texture"},
    {TEXTURE_HELP, false, "DX_TXT - cannot initialize HELP texture"},
    {TEXTURE_WORLDBROWN, false, "DX_TXT - cannot initialize WORLDBROWN texture"},
    {TEXTURE_PARTICLE, false, "DX_TXT - cannot initialize PARTICLE texture"},
};

// Looks up the picture by the texture's id and stores the new texture in textures. A missing
// picture and a failed creation both end in the null test below, so each logs the step's own
// message.
bool createTextureStep(const TextureStep& step) {
    platform::ResourceData picture = pictureSource(texturePictureIds[step.id]);
    if (picture.bytes) {
        textures[step.id] =
            step.keyed ? platform::createTextureFromPictureKeyed(device, picture.bytes,
                                                                 picture.size, COLOUR_KEY_GREY,
                                                                 platform::IMAGEFILTER_NONE)
                       : platform::createTextureFromPicture(device, picture.bytes, picture.size);
    } else {
        // No creation call ran in this case, so the reason has to be set here.
        platform::setFailureReason("picture %d is not built into the program",
                                   static_cast<int>(texturePictureIds[step.id]));
    }
    if (!textures[step.id]) {
        logError(step.failure);
        return false;
    }
    return true;
}

// Takes a number of vertices and asks for the bytes they fill; null when the creation fails, which
// the caller tests and logs.
platform::VertexBuffer* createDynamicBuffer(int vertices) {
    return platform::createVertexBuffer(device,
                                        static_cast<uint32_t>(vertices * sizeof(CubeVertex)),
                                        platform::USAGE_WRITE_ONLY | platform::USAGE_DYNAMIC,
                                        platform::VERTEX_FORMAT_CUBE, platform::POOL_DEFAULT);
}

void releaseTexture(TextureId id) {
    if (textures[id]) {
        platform::releaseTexture(textures[id]);
        textures[id] = nullptr;
    }
}

// Takes the pointer by reference so that the shared variable itself becomes null and a second
// release does nothing.
void releaseBuffer(platform::VertexBuffer*& buffer) {
    if (buffer) {
        platform::releaseVertexBuffer(buffer);
        buffer = nullptr;
    }
}

} // namespace

void setPictureSource(PictureSource source) {
    pictureSource = source ? source : builtInPicture;
}

bool createGraphicsResources() {
    platform::clearFailureReason(); // what failed before this step is not its reason
    for (const TextureStep& step : textureSteps) {
        if (!createTextureStep(step)) {
            return false;
        }
        // Tested as soon as the texture exists, so a format other than A8R8G8B8 ends the creation
        // before the remaining textures, the batch and the buffers are made.
        if (step.id == TEXTURE_INGAMEOPTIONS) {
            // The target panels are written into this texture as 32-bit ARGB pixels.
            platform::SurfaceDesc desc;
            if (!platform::getLevelDesc(textures[TEXTURE_INGAMEOPTIONS], 0, desc) ||
                desc.format != platform::FORMAT_A8R8G8B8) {
                logError("DX_TXT - your card dont support 32bit textures, give me a sign maybe "
                         "ill write 16 bit wersion too");
                return false;
            }
        }
    }
    spriteBatch = platform::createSpriteBatch(device);
    if (!spriteBatch) {
        logError("DX_SPR - cannot initialize MMSprBack");
        return false;
    }
    towerVB = createDynamicBuffer(TOWER_VB_VERTICES);
    if (!towerVB) {
        logError("DX_VB - cannot create TowerVB");
        return false;
    }
    backgroundMystVB = createDynamicBuffer(MYST_VB_VERTICES);
    if (!backgroundMystVB) {
        logError("DX_VB - cannot create BackgroundMYSTVB");
        return false;
    }
    particleVB = createDynamicBuffer(PARTICLE_VB_VERTICES);
    if (!particleVB) {
        logError("DX_VB - cannot create ParticleVB");
        return false;
    }
    return true;
}

// Can be called after a creation that failed halfway, or twice in a row: each pointer is tested
// first and set to null afterwards.
void releaseGraphicsResources() {
    if (spriteBatch) {
        platform::releaseSpriteBatch(spriteBatch);
        spriteBatch = nullptr;
    }
    releaseTexture(TEXTURE_CRYSTAL);
    releaseTexture(TEXTURE_MYST);
    releaseTexture(TEXTURE_MMBACK);
    releaseTexture(TEXTURE_FADE);
    releaseTexture(TEXTURE_FADEWHITE);
    releaseTexture(TEXTURE_OPTIONS);
    releaseTexture(TEXTURE_HELP);
    releaseTexture(TEXTURE_WORLDBROWN);
    releaseTexture(TEXTURE_INGAMEOPTIONS);
    releaseTexture(TEXTURE_PARTICLE);
    releaseBuffer(particleVB);
    releaseBuffer(backgroundMystVB);
    releaseBuffer(towerVB);
}

// Locks level 0 of the texture and describes its pixels in canvas. On false the canvas is empty
// and nothing is left locked; after true the caller has to call unlockTexturePixels with the same
// id once it is done with the pixels.
bool lockTexturePixels(TextureId id, PixelCanvas& canvas) {
    canvas = {};
    if (id < 0 || id >= TEXTURE_COUNT || !textures[id]) {
        return false;
    }
    platform::SurfaceDesc desc;
    platform::LockedRect locked;
    if (!platform::getLevelDesc(textures[id], 0, desc) ||
        !platform::lockRect(textures[id], 0, locked)) {
        return false;
    }
    canvas.pixels = static_cast<uint32_t*>(locked.bits);
    canvas.width = desc.width;
    canvas.height = desc.height;
    // The lock gives the pitch in bytes, the canvas counts it in 32-bit pixels: 1024 bytes become
    // 256. A row can be longer in memory than the picture is wide, so step from row to row by
    // pitch, not by width.
    canvas.pitch = locked.pitch / 4;
    return true;
}

// An id out of range or a texture that does not exist is ignored, as lockTexturePixels refuses the
// same ones.
void unlockTexturePixels(TextureId id) {
    if (id >= 0 && id < TEXTURE_COUNT && textures[id]) {
        platform::unlockRect(textures[id], 0);
    }
}
