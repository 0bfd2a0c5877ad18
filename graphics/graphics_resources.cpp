#include "graphics/graphics_resources.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "devices/window_devices.h"
#include "errors/error_log.h"
#include "platform/gl/cube_vertex.h"
#include "platform/gl/pipeline.h"
#include "platform/os/failure_reason.h"
#include "platform/os/picture.h"

const int32_t texturePictureIds[TEXTURE_COUNT] = {148, 150, 151, 179, 152, 170, 154,
                                                  171, 164, 157, 190, 200, 192};

namespace {

GraphicsResources resources;

platform::ResourceData builtInPicture(int32_t id) {
    return platform::findResource(platform::RESOURCE_PICTURE, id);
}

PictureSource pictureSource = builtInPicture;

struct TextureStep {
    TextureId id;
    bool keyed;
    bool locked; // written or read through a lock after it is made: its memory copy stays
    const char* failure;
};

// The order of creation; the 32-bit test follows INGAMEOPTIONS.
const TextureStep textureSteps[] = {
    {TEXTURE_CRYSTAL, false, false, "DX_TXT - cannot initialize CRYSTAL texture"},
    {TEXTURE_MYST, false, false, "DX_TXT - cannot initialize MYST texture"},
    {TEXTURE_FADE, false, false, "DX_TXT - cannot initialize FADE texture"},
    {TEXTURE_FADEWHITE, false, false, "DX_TXT - cannot initialize FADEWHITE texture"},
    {TEXTURE_MMBACK, false, false, "DX_TXT - cannot initialize MMBack texture"},
    {TEXTURE_OPTIONS, true, true, "DX_TXT - cannot initialize OPTIONS texture"},
    {TEXTURE_INGAMEOPTIONS, true, true, "DX_TXT - cannot initialize INGAMEOPTIONS texture"},
    {TEXTURE_HELP, false, false, "DX_TXT - cannot initialize HELP texture"},
    {TEXTURE_WORLDBROWN, false, false, "DX_TXT - cannot initialize WORLDBROWN texture"},
    {TEXTURE_PARTICLE, false, false, "DX_TXT - cannot initialize PARTICLE texture"},
    {TEXTURE_RESULTS, true, false, "DX_TXT - cannot initialize RESULTS texture"},
    {TEXTURE_SOUND, true, false, "DX_TXT - cannot initialize SOUND texture"},
    {TEXTURE_MARKS, true, false, "DX_TXT - cannot initialize MARKS texture"},
};

constexpr int STEP_COUNT = sizeof textureSteps / sizeof textureSteps[0];
constexpr int MAX_DECODERS = 4;

// Each step's picture bytes and what the workers made of them.
platform::ResourceData stepPictures[STEP_COUNT];
platform::DecodedTexture decodedPictures[STEP_COUNT];
std::thread decoders[MAX_DECODERS];
std::atomic<int> nextPicture{0};
bool decodingStarted = false;

void decodeStep(int index) {
    const TextureStep& step = textureSteps[index];
    const platform::ResourceData& picture = stepPictures[index];
    if (!picture.bytes) {
        return;
    }
    if (step.keyed) {
        platform::decodeTexturePictureKeyed(picture.bytes, picture.size, COLOUR_KEY_GREY,
                                            platform::IMAGEFILTER_NONE, decodedPictures[index]);
    } else {
        platform::decodeTexturePicture(picture.bytes, picture.size, decodedPictures[index]);
    }
}

void decodePictures() {
    for (int index = nextPicture++; index < STEP_COUNT; index = nextPicture++) {
        decodeStep(index);
    }
}

void joinDecoders() {
    for (std::thread& decoder : decoders) {
        if (decoder.joinable()) {
            decoder.join();
        }
    }
}

bool createTextureStep(int index) {
    const TextureStep& step = textureSteps[index];
    if (stepPictures[index].bytes) {
        resources.textures[step.id] =
            platform::createTextureFromDecoded(device, std::move(decodedPictures[index]));
    } else {
        platform::setFailureReason("picture %d is not built into the program",
                                   static_cast<int>(texturePictureIds[step.id]));
    }
    if (!resources.textures[step.id]) {
        logError(step.failure);
        return false;
    }
    if (!step.locked) {
        platform::releaseTexturePixels(resources.textures[step.id]); // the driver has its own
    }
    return true;
}

void releaseTexture(TextureId id) {
    if (resources.textures[id]) {
        platform::releaseTexture(resources.textures[id]);
        resources.textures[id] = nullptr;
    }
}

void releaseBuffer(platform::VertexBuffer*& buffer) {
    if (buffer) {
        platform::releaseVertexBuffer(buffer);
        buffer = nullptr;
    }
}

} // namespace

platform::VertexBuffer* createDynamicBuffer(int vertices) {
    return platform::createVertexBuffer(device,
                                        static_cast<uint32_t>(vertices * sizeof(CubeVertex)),
                                        platform::USAGE_WRITE_ONLY | platform::USAGE_DYNAMIC,
                                        platform::VERTEX_FORMAT_CUBE, platform::POOL_DEFAULT);
}

const GraphicsResources& graphics() {
    return resources;
}

void useGraphicsResources(const GraphicsResources& own) {
    resources = own;
}

void setPictureSource(PictureSource source) {
    pictureSource = source ? source : builtInPicture;
}

void startPictureDecoding() {
    if (decodingStarted) {
        return;
    }
    decodingStarted = true;
    for (int index = 0; index < STEP_COUNT; ++index) {
        stepPictures[index] = pictureSource(texturePictureIds[textureSteps[index].id]);
        decodedPictures[index] = {};
    }
    platform::prepareDecoding();
    nextPicture = 0;
    int workers =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MAX_DECODERS);
    for (int i = 0; i < workers; ++i) {
        try {
            decoders[i] = std::thread(decodePictures);
        } catch (const std::system_error&) {
            break; // the pictures left over are decoded by the threads that did start, or below
        }
    }
}

void dropDecodedPictures() {
    joinDecoders();
    for (int index = 0; index < STEP_COUNT; ++index) {
        stepPictures[index] = {};
        decodedPictures[index] = {};
    }
    decodingStarted = false;
}

bool createGraphicsResources() {
    startPictureDecoding();
    decodePictures(); // what no worker has taken yet
    joinDecoders();
    platform::clearFailureReason(); // what failed before this step is not its reason
    bool created = true;
    for (int index = 0; index < STEP_COUNT && created; ++index) {
        const TextureStep& step = textureSteps[index];
        created = createTextureStep(index);
        if (created && step.id == TEXTURE_INGAMEOPTIONS) {
            // The target panels are written into this texture as 32-bit ARGB pixels.
            platform::SurfaceDesc desc;
            if (!platform::getLevelDesc(resources.textures[TEXTURE_INGAMEOPTIONS], 0, desc) ||
                desc.format != platform::FORMAT_A8R8G8B8) {
                logError("DX_TXT - your card dont support 32bit textures, give me a sign maybe "
                         "ill write 16 bit wersion too");
                created = false;
            }
        }
    }
    dropDecodedPictures();
    if (!created) {
        return false;
    }
    resources.spriteBatch = platform::createSpriteBatch(device);
    if (!resources.spriteBatch) {
        logError("DX_SPR - cannot initialize MMSprBack");
        return false;
    }
    resources.towerVB = createDynamicBuffer(TOWER_VB_VERTICES);
    if (!resources.towerVB) {
        logError("DX_VB - cannot create TowerVB");
        return false;
    }
    resources.backgroundMystVB = createDynamicBuffer(MYST_VB_VERTICES);
    if (!resources.backgroundMystVB) {
        logError("DX_VB - cannot create BackgroundMYSTVB");
        return false;
    }
    resources.particleVB = createDynamicBuffer(PARTICLE_VB_VERTICES);
    if (!resources.particleVB) {
        logError("DX_VB - cannot create ParticleVB");
        return false;
    }
    return true;
}

void releaseGraphicsResources() {
    if (resources.spriteBatch) {
        platform::releaseSpriteBatch(resources.spriteBatch);
        resources.spriteBatch = nullptr;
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
    releaseTexture(TEXTURE_RESULTS);
    releaseTexture(TEXTURE_SOUND);
    releaseTexture(TEXTURE_MARKS);
    releaseBuffer(resources.particleVB);
    releaseBuffer(resources.backgroundMystVB);
    releaseBuffer(resources.towerVB);
}

bool lockTexturePixels(TextureId id, PixelCanvas& canvas, PixelLock access) {
    canvas = {};
    if (id < 0 || id >= TEXTURE_COUNT || !resources.textures[id]) {
        return false;
    }
    platform::SurfaceDesc desc;
    platform::LockedRect locked;
    if (!platform::getLevelDesc(resources.textures[id], 0, desc) ||
        !platform::lockRect(resources.textures[id], 0, locked,
                            access == PIXELS_READ_ONLY ? platform::TEXTURE_LOCK_READ_ONLY
                                                       : platform::TEXTURE_LOCK_READ_WRITE)) {
        return false;
    }
    canvas.pixels = static_cast<uint32_t*>(locked.bits);
    canvas.width = desc.width;
    canvas.height = desc.height;
    canvas.pitch = locked.pitch / 4;
    return true;
}

void unlockTexturePixels(TextureId id, const PixelRect* changed) {
    if (id < 0 || id >= TEXTURE_COUNT || !resources.textures[id]) {
        return;
    }
    if (changed) {
        const platform::TextureRect rect{changed->left, changed->top, changed->right,
                                         changed->bottom};
        platform::unlockRect(resources.textures[id], 0, &rect);
    } else {
        platform::unlockRect(resources.textures[id], 0);
    }
}
