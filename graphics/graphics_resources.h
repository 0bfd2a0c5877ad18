#pragma once
// The graphics shared by every screen: the textures made from the embedded pictures, the sprite
// drawer and the three dynamic vertex buffers.

#include <cstdint>

#include "platform/gl/sprite.h"
#include "platform/gl/texture.h"
#include "platform/gl/vertex_buffer.h"
#include "platform/os/resources.h"

enum TextureId : int32_t {
    TEXTURE_CRYSTAL,
    TEXTURE_MYST,
    TEXTURE_FADE,
    TEXTURE_FADEWHITE,
    TEXTURE_MMBACK,
    TEXTURE_OPTIONS,
    TEXTURE_INGAMEOPTIONS,
    TEXTURE_HELP,
    TEXTURE_WORLDBROWN,
    TEXTURE_PARTICLE,
    TEXTURE_RESULTS,       // the words of the results screen
    TEXTURE_SOUND,         // the sign of the sound switched off or on
    TEXTURE_MARKS,         // the colour marks: a digit per step of the colour ladder
    TEXTURE_HELP_CONTROLS, // the help screen's second page: every control the first leaves out
    TEXTURE_HELP_CAPTION,  // the caption over the help screen's first page naming the second's key
    TEXTURE_RUNS,          // the runs of generated towers: their title line, headings and codes
    TEXTURE_COUNT
};

// Picture resource ids of the textures, by TextureId.
extern const int32_t texturePictureIds[TEXTURE_COUNT];

// 280 cells of 37 vertices: the place of the cell's colours, then its cube's 36 vertices, so that
// the whole tower is one copy of the cells as they lie.
constexpr int TOWER_VB_VERTICES = 10360;
constexpr int TOWER_DRAWN_VERTICES = 10080; // the most the tower draws: 280 cubes of 36
constexpr int MYST_VB_VERTICES = 144;       // 4 layers x 36 vertices
constexpr int PARTICLE_VB_VERTICES = 600;
constexpr uint32_t COLOUR_KEY_GREY = 0xFF272727u; // transparent in the two keyed atlases
// GAME OVER in the OPTIONS atlas: the word of a lost game's closing overlay and of its results.
constexpr platform::SpriteRect OPTIONS_GAME_OVER_RECT = {3, 115, 245, 154};
// The words TAB: MORE CONTROLS in HELPCAPTION, drawn at the sprite scale over the first page of the
// help screen with their top-left corner at these fractions of the screen, on the page's empty
// lower left beside its last line. The second page is drawn whole, as the first is.
constexpr platform::SpriteRect HELP_CAPTION_RECT = {0, 0, 320, 46};
constexpr float HELP_CAPTION_X = 0.0325f;
constexpr float HELP_CAPTION_Y = 0.936f;

struct GraphicsResources {
    platform::Texture* textures[TEXTURE_COUNT] = {};
    platform::SpriteBatch* spriteBatch = nullptr;
    platform::VertexBuffer* towerVB = nullptr;
    platform::VertexBuffer* backgroundMystVB = nullptr;
    platform::VertexBuffer* particleVB = nullptr;
};

// What createGraphicsResources made: each null until created and after release.
const GraphicsResources& graphics();

// A vertex buffer of that many cube vertices on the device, as the three of the run are made; null
// when it cannot be made.
platform::VertexBuffer* createDynamicBuffer(int vertices);
// The tower's buffer, of TOWER_VB_VERTICES, which its build writes in place.
platform::VertexBuffer* createTowerBuffer();

// 32-bit 0xAARRGGBB texture memory of a texture's top level; pitch counts pixels.
struct PixelCanvas {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// Pixels of a canvas, right and bottom exclusive; empty when right <= left or bottom <= top.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The pictures are decoded and resized on worker threads, which may start before the window
// and device exist; createGraphicsResources waits for them and uploads in its fixed order.
// dropDecodedPictures waits for and frees what a start that ended early left behind.
void startPictureDecoding();
void dropDecodedPictures();
bool createGraphicsResources();
void releaseGraphicsResources();

// Locks a texture's top level for reading and writing, or for reading only; false when it cannot
// be locked (or the texture does not exist).
enum PixelLock { PIXELS_READ_WRITE, PIXELS_READ_ONLY };
bool lockTexturePixels(TextureId id, PixelCanvas& canvas, PixelLock access = PIXELS_READ_WRITE);
// The unlock sends the driver what changed: nothing after a lock for reading; else the rectangle
// given (nothing when it is empty), or the whole texture without one.
void unlockTexturePixels(TextureId id, const PixelRect* changed = nullptr);

#ifdef LUMENSPIRE_TEST_SEAMS
// Where the pictures come from: the program's own resources unless a tool or test supplies its
// own (null restores the built-in ones).
using PictureSource = platform::ResourceData (*)(int32_t id);
void setPictureSource(PictureSource source);

// Tests and benchmarks that draw with textures and buffers of their own put them in place of the
// created ones (all null before createGraphicsResources); they release them themselves.
void useGraphicsResources(const GraphicsResources& resources);
#endif
