/*
 * Creates and holds the textures, the sprite batch and the vertex buffers, and opens textures for
 * pixel access. Pictures are decoded by background threads that startPictureDecoding can set going
 * early; createGraphicsResources decodes what is left, waits for the threads, and then makes the
 * textures in a fixed order on its own thread. All of it shares one held object, whose decoded
 * pictures may be read only after the threads are joined. Releasing sets the pointers to null, so
 * accessors can tell what exists.
 */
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
#include "platform/os/thread_priority.h"

// Indexed by TextureId, not by the order of textureSteps, so a new texture needs its entry at the
// right place here as well as a step of its own.
const int32_t texturePictureIds[TEXTURE_COUNT] = {148, 150, 151, 179, 152, 170, 154, 171,
                                                  164, 157, 190, 200, 192, 201, 202, 203};

namespace {

platform::ResourceData builtInPicture(int32_t id) {
    return platform::findResource(platform::RESOURCE_PICTURE, id);
}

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
    {TEXTURE_HELP_CONTROLS, false, false, "DX_TXT - cannot initialize HELPCONTROLS texture"},
    {TEXTURE_HELP_CAPTION, true, false, "DX_TXT - cannot initialize HELPCAPTION texture"},
    {TEXTURE_RUNS, true, false, "DX_TXT - cannot initialize RUNS texture"},
};

constexpr int STEP_COUNT = sizeof textureSteps / sizeof textureSteps[0];
constexpr int MAX_DECODERS = 4;

// What the graphics hold for the run: the resources made, where the pictures come from, and each
// texture step's picture bytes with what the decoding workers made of them.
struct Graphics {
    GraphicsResources resources;
#ifdef LUMENSPIRE_TEST_SEAMS
    PictureSource pictureSource = builtInPicture;
#endif
    // These two arrays are indexed by step, not by TextureId. While decoding runs, a slot is
    // touched only by the thread that claimed its index, so they need no lock.
    platform::ResourceData stepPictures[STEP_COUNT];
    platform::DecodedTexture decodedPictures[STEP_COUNT];
    std::thread decoders[MAX_DECODERS];
    // The next step nobody has claimed; it runs past STEP_COUNT once the work is gone.
    std::atomic<int> nextPicture{0};
    bool decodingStarted = false;
};
Graphics held;

platform::ResourceData pictureOf(int32_t id) {
#ifdef LUMENSPIRE_TEST_SEAMS
    return held.pictureSource(id);
#else
    return builtInPicture(id);
#endif
}

// A picture that was not found is passed over here without a word; createTextureStep reports it
// later, on the thread that creates the textures.
void decodeStep(int index) {
    const TextureStep& step = textureSteps[index];
    const platform::ResourceData& picture = held.stepPictures[index];
    if (!picture.bytes) {
        return;
    }
    if (step.keyed) {
        platform::decodeTexturePictureKeyed(picture.bytes, picture.size, COLOUR_KEY_GREY,
                                            platform::IMAGEFILTER_NONE,
                                            held.decodedPictures[index]);
    } else {
        platform::decodeTexturePicture(picture.bytes, picture.size, held.decodedPictures[index]);
    }
    platform::releaseResourcePages(picture); // decoded once for the run
}

void decodePictures() {
    // The atomic increment hands each index to one thread only. Every thread takes one index too
    // many before it stops: with 16 steps, four workers and the creating thread, the counter ends
    // at 21.
    for (int index = held.nextPicture++; index < STEP_COUNT; index = held.nextPicture++) {
        decodeStep(index);
    }
}

// A worker's end lets go of what SDL keeps for its thread. Never on the main thread, whose SDL
// state (its current GL context among it) the frames go on with.
void decodingThread() {
    platform::workInBackground(); // what the player sees meanwhile comes first
    decodePictures();
    platform::endDecodingThread();
}

// Slots whose thread never started, or was joined before, are not joinable and are skipped, so a
// second call does no harm. The join also makes the workers' results visible to the caller.
void joinDecoders() {
    for (std::thread& decoder : held.decoders) {
        if (decoder.joinable()) {
            decoder.join();
        }
    }
}

bool createTextureStep(int index) {
    const TextureStep& step = textureSteps[index];
    // Only the pointer is tested: the picture's pages were let go after decoding, and the texture
    // is made from the decoded copy, which is moved out of its slot.
    if (held.stepPictures[index].bytes) {
        held.resources.textures[step.id] =
            platform::createTextureFromDecoded(device, std::move(held.decodedPictures[index]));
    } else {
        platform::setFailureReason("picture %d is not built into the program",
                                   static_cast<int>(texturePictureIds[step.id]));
    }
    if (!held.resources.textures[step.id]) {
        logError(step.failure);
        return false;
    }
    // A texture that lockTexturePixels is to open needs locked set in its step, or its memory copy
    // goes here.
    if (!step.locked) {
        platform::releaseTexturePixels(held.resources.textures[step.id]); // the driver has its own
    }
    return true;
}

// The pointer is cleared so that a second release does nothing and a later lock of this texture
// returns false.
void releaseTexture(TextureId id) {
    if (held.resources.textures[id]) {
        platform::releaseTexture(held.resources.textures[id]);
        held.resources.textures[id] = nullptr;
    }
}

// Takes the pointer by reference so that the holder's own copy becomes null.
void releaseBuffer(platform::VertexBuffer*& buffer) {
    if (buffer) {
        platform::releaseVertexBuffer(buffer);
        buffer = nullptr;
    }
}

} // namespace

platform::VertexBuffer* createDynamicBuffer(int vertices) {
    return platform::createVertexBuffer(device,
                                        static_cast<uint32_t>(vertices * sizeof(CubeVertex)));
}

platform::VertexBuffer* createTowerBuffer() {
    return platform::createVertexBuffer(
        device, static_cast<uint32_t>(TOWER_VB_VERTICES * sizeof(CubeVertex)),
        platform::VERTEX_BUFFER_WRITTEN_IN_PLACE);
}

// Refers to the live set: its pointers are null before creation and again after release, so a
// pointer copied out of it must not outlive releaseGraphicsResources.
const GraphicsResources& graphics() {
    return held.resources;
}

#ifdef LUMENSPIRE_TEST_SEAMS
void useGraphicsResources(const GraphicsResources& own) {
    held.resources = own;
}

// Null brings back the built-in pictures. The source is asked when decoding starts, so a change
// made after that waits for the next start.
void setPictureSource(PictureSource source) {
    held.pictureSource = source ? source : builtInPicture;
}
#endif

// Calling this early is optional, since createGraphicsResources calls it too. Further calls return
// at once until dropDecodedPictures clears the flag.
void startPictureDecoding() {
    if (held.decodingStarted) {
        return;
    }
    held.decodingStarted = true;
    // All pictures are looked up and all slots emptied before the first thread starts, as the
    // workers read them without a lock.
    for (int index = 0; index < STEP_COUNT; ++index) {
        held.stepPictures[index] = pictureOf(texturePictureIds[textureSteps[index].id]);
        held.decodedPictures[index] = {};
    }
    platform::prepareDecoding();
    held.nextPicture = 0;
    int workers =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MAX_DECODERS);
    for (int i = 0; i < workers; ++i) {
        try {
            held.decoders[i] = std::thread(decodingThread);
        } catch (const std::system_error&) {
            break; // the pictures left over are decoded by the threads that did start, or below
        }
    }
}

// The join must come first, because running workers still write to these slots. If decoding was
// started but the graphics are never created, this has to run before the program ends: destroying
// a std::thread that is still joinable terminates it.
void dropDecodedPictures() {
    joinDecoders();
    for (int index = 0; index < STEP_COUNT; ++index) {
        held.stepPictures[index] = {};
        held.decodedPictures[index] = {};
    }
    held.decodingStarted = false;
}

// Stops at the first failure, logs it and returns false. What was made up to then stays held, and
// releaseGraphicsResources can release such a partial set.
bool createGraphicsResources() {
    startPictureDecoding();
    // The caller takes a share of the work instead of only waiting, and does all of it if no
    // thread could be started. Only after the join are all slots complete.
    decodePictures(); // what no worker has taken yet
    joinDecoders();
    platform::clearFailureReason(); // what failed before this step is not its reason
    bool created = true;
    for (int index = 0; index < STEP_COUNT && created; ++index) {
        const TextureStep& step = textureSteps[index];
        created = createTextureStep(index);
        // Tested as soon as this texture exists, so a wrong format ends creation before the later
        // textures are made.
        if (created && step.id == TEXTURE_INGAMEOPTIONS) {
            // The target panels are written into this texture as 32-bit ARGB pixels.
            platform::SurfaceDesc desc;
            if (!platform::getLevelDesc(held.resources.textures[TEXTURE_INGAMEOPTIONS], 0, desc) ||
                desc.format != platform::FORMAT_A8R8G8B8) {
                logError("DX_TXT - your card dont support 32bit textures, give me a sign maybe "
                         "ill write 16 bit wersion too");
                created = false;
            }
        }
    }
    // Runs on failure too, so neither threads nor decoded pictures are left behind, and a later
    // creation decodes afresh.
    dropDecodedPictures();
    if (!created) {
        return false;
    }
    held.resources.spriteBatch = platform::createSpriteBatch(device);
    if (!held.resources.spriteBatch) {
        logError("DX_SPR - cannot initialize MMSprBack");
        return false;
    }
    held.resources.towerVB = createTowerBuffer();
    if (!held.resources.towerVB) {
        logError("DX_VB - cannot create TowerVB");
        return false;
    }
    held.resources.backgroundMystVB = createDynamicBuffer(MYST_VB_VERTICES);
    if (!held.resources.backgroundMystVB) {
        logError("DX_VB - cannot create BackgroundMYSTVB");
        return false;
    }
    held.resources.particleVB = createDynamicBuffer(PARTICLE_VB_VERTICES);
    if (!held.resources.particleVB) {
        logError("DX_VB - cannot create ParticleVB");
        return false;
    }
    return true;
}

// Each release checks for null, so this works after a failed creation and when called twice. A new
// TextureId needs its own line in this list.
void releaseGraphicsResources() {
    if (held.resources.spriteBatch) {
        platform::releaseSpriteBatch(held.resources.spriteBatch);
        held.resources.spriteBatch = nullptr;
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
    releaseTexture(TEXTURE_HELP_CONTROLS);
    releaseTexture(TEXTURE_HELP_CAPTION);
    releaseTexture(TEXTURE_RUNS);
    releaseBuffer(held.resources.particleVB);
    releaseBuffer(held.resources.backgroundMystVB);
    releaseBuffer(held.resources.towerVB);
}

// The canvas is emptied first, so after a false return its pixels pointer is null. After true, the
// caller must end the access with unlockTexturePixels.
bool lockTexturePixels(TextureId id, PixelCanvas& canvas, PixelLock access) {
    canvas = {};
    if (id < 0 || id >= TEXTURE_COUNT || !held.resources.textures[id]) {
        return false;
    }
    platform::SurfaceDesc desc;
    platform::LockedRect locked;
    if (!platform::getLevelDesc(held.resources.textures[id], 0, desc) ||
        !platform::lockRect(held.resources.textures[id], 0, locked,
                            access == PIXELS_READ_ONLY ? platform::TEXTURE_LOCK_READ_ONLY
                                                       : platform::TEXTURE_LOCK_READ_WRITE)) {
        return false;
    }
    canvas.pixels = static_cast<uint32_t*>(locked.bits);
    canvas.width = desc.width;
    canvas.height = desc.height;
    // The locked pitch counts bytes and a pixel takes four: 1024 bytes make 256 pixels. Step from
    // row to row by pitch, not by width, as the two may differ.
    canvas.pitch = locked.pitch / 4;
    return true;
}

// An id out of range or a texture not held is ignored, as in the lock. With changed null, the
// unlock names no rectangle.
void unlockTexturePixels(TextureId id, const PixelRect* changed) {
    if (id < 0 || id >= TEXTURE_COUNT || !held.resources.textures[id]) {
        return;
    }
    if (changed) {
        const platform::TextureRect rect{changed->left, changed->top, changed->right,
                                         changed->bottom};
        platform::unlockRect(held.resources.textures[id], 0, &rect);
    } else {
        platform::unlockRect(held.resources.textures[id], 0);
    }
}
