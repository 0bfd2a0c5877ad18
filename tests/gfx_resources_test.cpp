/*
 * Creates the full set of textures, sprite batch and vertex buffers on a headless 800 x 600 screen
 * and checks their sizes, order of creation, error messages and pixel access. Pictures come from
 * testPicture, which serves PNGs made in memory and can withhold or damage one by its id; the last
 * test switches to the pictures the program carries. A failed creation keeps what it had made so
 * far, so each attempt must be released before the next. TearDown releases once more, restores the
 * picture source and clears injected faults.
 */
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "graphics/graphics_resources.h"
#include "platform/os/faults.h"
#include "puzzle/tower.h"
#include "tests/gfx_fixture.h"
#include "tests/test_kind.h"

TEST_KIND("GraphicsResourcesTest", TEST_PROGRAM);

namespace {

// Pictures of the sizes the game's own have; INGAMEOPTIONS all key grey.
std::map<int32_t, std::vector<unsigned char>> pictures;
// An id of 0 matches no picture in the table and so means none. These two outlive a test and
// TearDown leaves them alone, so a test that sets them must put them back to 0.
int32_t missingPicture = 0;
int32_t damagedPicture = 0;
// Begins like a PNG but stops after ten bytes, so the picture is found and the failure comes from
// reading it.
const unsigned char damagedBytes[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0};

// The result points into the stored vectors without copying them, so the pictures must stay
// unchanged while in use. Empty data stands for a picture that was not found.
platform::ResourceData testPicture(int32_t id) {
    if (id == missingPicture) {
        return {};
    }
    if (id == damagedPicture) {
        return {damagedBytes, sizeof damagedBytes};
    }
    auto found = pictures.find(id);
    if (found == pictures.end()) {
        return {};
    }
    return {found->second.data(), found->second.size()};
}

struct PictureSize {
    int32_t id;
    int width;
    int height;
};
// The ids under which the pictures are asked for. An id left out here is reported as not found,
// and creation then fails at its texture.
const PictureSize pictureSizes[] = {
    {148, 256, 256}, {150, 512, 512}, {151, 16, 16},   {179, 16, 16},
    {152, 800, 600}, {170, 512, 512}, {154, 512, 512}, {171, 800, 600},
    {164, 800, 600}, {157, 256, 256}, {190, 512, 256}, {200, 256, 64},
    {192, 128, 128}, {201, 800, 600}, {202, 512, 64},  {203, 512, 256}};

class GraphicsResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ready());
        // The map lasts for the whole program, so the PNGs are encoded once, for the first test,
        // and shared by the later ones.
        if (pictures.empty()) {
            for (const PictureSize& size : pictureSizes) {
                // Picture 154 is filled with the key grey so that its texture comes out wholly
                // transparent; the others get a colour that is not keyed.
                uint32_t fill = size.id == 154 ? 0xFF272727u : 0xFF8040C0u;
                pictures[size.id] =
                    makePng(size.width, size.height, [&](int, int) { return fill; });
            }
        }
        setPictureSource(testPicture);
    }
    // The resources go while the screen, a member, is still open. A null source brings back the
    // program's own pictures, and clearing the faults keeps an unused one from striking the next
    // test.
    void TearDown() override {
        releaseGraphicsResources();
        setPictureSource(nullptr);
        platform::clearFaults();
    }
    // How many of the objects exist, counted in the order of creation.
    static int texturesMade() {
        // The order in which the textures are expected to be made, which need not be the order of
        // their ids. It must name all TEXTURE_COUNT textures, since the loop reads that many.
        const TextureId order[] = {
            TEXTURE_CRYSTAL,    TEXTURE_MYST,          TEXTURE_FADE,          TEXTURE_FADEWHITE,
            TEXTURE_MMBACK,     TEXTURE_OPTIONS,       TEXTURE_INGAMEOPTIONS, TEXTURE_HELP,
            TEXTURE_WORLDBROWN, TEXTURE_PARTICLE,      TEXTURE_RESULTS,       TEXTURE_SOUND,
            TEXTURE_MARKS,      TEXTURE_HELP_CONTROLS, TEXTURE_HELP_CAPTION,  TEXTURE_RUNS};
        int made = 0;
        for (int i = 0; i < TEXTURE_COUNT; ++i) {
            if (graphics().textures[order[i]]) {
                // The count equals the position as long as there is no gap. If the first texture
                // were missing and the second present, the count would be 0 at position 1 and the
                // test would report it.
                EXPECT_EQ(made, i) << "texture " << order[i] << " made out of order";
                ++made;
            }
        }
        return made;
    }
    // Each comparison adds 0 or 1, so the result runs from 0 to 3.
    static int buffersMade() {
        return (graphics().towerVB != nullptr) + (graphics().backgroundMystVB != nullptr) +
               (graphics().particleVB != nullptr);
    }

    // Declared before the screen, so the folder is entered before the screen opens and left after
    // it closes.
    ScratchFolder folder;
    // Resolution 1 is 800 x 600, the stride used when frames are indexed below.
    HeadlessScreen screen{1};
};

} // namespace

TEST_F(GraphicsResourcesTest, CreatesEveryTextureTheSpriteDrawerAndTheBuffers) {
    ASSERT_TRUE(createGraphicsResources());
    EXPECT_EQ(folder.loggedMessage(), "");
    // Sizes of the textures, not of the pictures: a picture of 800 x 600 ends up in a texture of
    // 1024 x 1024, while those whose sides are already powers of two keep their size.
    struct Expected {
        TextureId id;
        int width;
        int height;
    } sizes[] = {{TEXTURE_CRYSTAL, 256, 256},
                 {TEXTURE_MYST, 512, 512},
                 {TEXTURE_FADE, 16, 16},
                 {TEXTURE_FADEWHITE, 16, 16},
                 {TEXTURE_MMBACK, 1024, 1024},
                 {TEXTURE_OPTIONS, 512, 512},
                 {TEXTURE_INGAMEOPTIONS, 512, 512},
                 {TEXTURE_HELP, 1024, 1024},
                 {TEXTURE_WORLDBROWN, 1024, 1024},
                 {TEXTURE_PARTICLE, 256, 256},
                 {TEXTURE_RESULTS, 512, 256},
                 {TEXTURE_SOUND, 256, 64},
                 {TEXTURE_MARKS, 128, 128},
                 {TEXTURE_HELP_CONTROLS, 1024, 1024},
                 {TEXTURE_HELP_CAPTION, 512, 64},
                 {TEXTURE_RUNS, 512, 256}};
    for (const Expected& e : sizes) {
        platform::SurfaceDesc desc;
        ASSERT_TRUE(platform::getLevelDesc(graphics().textures[e.id], 0, desc))
            << "texture " << e.id;
        EXPECT_EQ(desc.width, e.width) << "texture " << e.id;
        EXPECT_EQ(desc.height, e.height) << "texture " << e.id;
        // Only the target picture and the atlas it is painted from keep their memory copy.
        PixelCanvas canvas;
        const bool kept = e.id == TEXTURE_OPTIONS || e.id == TEXTURE_INGAMEOPTIONS;
        EXPECT_EQ(lockTexturePixels(e.id, canvas), kept) << "texture " << e.id;
        // Only a lock that succeeded is given back.
        if (kept) {
            unlockTexturePixels(e.id);
        }
    }
    EXPECT_NE(graphics().spriteBatch, nullptr);
    // The lengths are exact, so a buffer that changes size needs its number changed here too.
    EXPECT_EQ(platform::vertexBufferLength(graphics().towerVB), 248640u);
    EXPECT_EQ(platform::vertexBufferLength(graphics().backgroundMystVB), 3456u);
    EXPECT_EQ(platform::vertexBufferLength(graphics().particleVB), 14400u);
    // Released here to see that every pointer becomes null. TearDown releases again, so the call
    // has to work with nothing left to release.
    releaseGraphicsResources();
    EXPECT_EQ(texturesMade(), 0);
    EXPECT_EQ(graphics().spriteBatch, nullptr);
    EXPECT_EQ(buffersMade(), 0);
}

// Walks through creation step by step: 16 textures with a check for 32-bit support after the
// seventh, then the sprite batch, then the three buffers.
TEST_F(GraphicsResourcesTest, EachFailingStepLogsItsMessageAndLeavesWhatWasMade) {
    struct Case {
        platform::FaultPoint fault;
        // How many calls succeed before the fault strikes. A skip of 4 lets CRYSTAL, MYST, FADE
        // and FADEWHITE through and fails MMBack, which leaves 4 textures and no sprite batch or
        // buffers.
        int skip;
        const char* message;
        int textures;
        bool sprites;
        int buffers;
    } cases[] = {
        {platform::FAULT_TEXTURE_CREATE, 0, "DX_TXT - cannot initialize CRYSTAL texture", 0, false,
         0},
        {platform::FAULT_TEXTURE_CREATE, 1, "DX_TXT - cannot initialize MYST texture", 1, false, 0},
        {platform::FAULT_TEXTURE_CREATE, 2, "DX_TXT - cannot initialize FADE texture", 2, false, 0},
        {platform::FAULT_TEXTURE_CREATE, 3, "DX_TXT - cannot initialize FADEWHITE texture", 3,
         false, 0},
        {platform::FAULT_TEXTURE_CREATE, 4, "DX_TXT - cannot initialize MMBack texture", 4, false,
         0},
        {platform::FAULT_TEXTURE_CREATE, 5, "DX_TXT - cannot initialize OPTIONS texture", 5, false,
         0},
        {platform::FAULT_TEXTURE_CREATE, 6, "DX_TXT - cannot initialize INGAMEOPTIONS texture", 6,
         false, 0},
        {platform::FAULT_TEXTURE_32BIT, 0,
         "DX_TXT - your card dont support 32bit textures, give me a sign maybe ill write 16 bit "
         "wersion too",
         7, false, 0},
        {platform::FAULT_TEXTURE_CREATE, 7, "DX_TXT - cannot initialize HELP texture", 7, false, 0},
        {platform::FAULT_TEXTURE_CREATE, 8, "DX_TXT - cannot initialize WORLDBROWN texture", 8,
         false, 0},
        {platform::FAULT_TEXTURE_CREATE, 9, "DX_TXT - cannot initialize PARTICLE texture", 9, false,
         0},
        {platform::FAULT_TEXTURE_CREATE, 10, "DX_TXT - cannot initialize RESULTS texture", 10,
         false, 0},
        {platform::FAULT_TEXTURE_CREATE, 11, "DX_TXT - cannot initialize SOUND texture", 11, false,
         0},
        {platform::FAULT_TEXTURE_CREATE, 12, "DX_TXT - cannot initialize MARKS texture", 12, false,
         0},
        {platform::FAULT_TEXTURE_CREATE, 13, "DX_TXT - cannot initialize HELPCONTROLS texture", 13,
         false, 0},
        {platform::FAULT_TEXTURE_CREATE, 14, "DX_TXT - cannot initialize HELPCAPTION texture", 14,
         false, 0},
        {platform::FAULT_TEXTURE_CREATE, 15, "DX_TXT - cannot initialize RUNS texture", 15, false,
         0},
        {platform::FAULT_SPRITE_BATCH_CREATE, 0, "DX_SPR - cannot initialize MMSprBack", 16, false,
         0},
        {platform::FAULT_VERTEX_BUFFER_CREATE, 0, "DX_VB - cannot create TowerVB", 16, true, 0},
        {platform::FAULT_VERTEX_BUFFER_CREATE, 1, "DX_VB - cannot create BackgroundMYSTVB", 16,
         true, 1},
        {platform::FAULT_VERTEX_BUFFER_CREATE, 2, "DX_VB - cannot create ParticleVB", 16, true, 2},
    };
    for (const Case& c : cases) {
        // Starts each case without a fault left from the one before.
        platform::clearFaults();
        platform::injectFault(c.fault, c.skip);
        EXPECT_FALSE(createGraphicsResources()) << c.message;
        // Compared as a whole, so the log must hold this case's message alone and not a list of
        // those before it.
        EXPECT_EQ(folder.loggedMessage(), c.message);
        EXPECT_EQ(texturesMade(), c.textures) << c.message;
        EXPECT_EQ(graphics().spriteBatch != nullptr, c.sprites) << c.message;
        EXPECT_EQ(buffersMade(), c.buffers) << c.message;
        // The only buffer made at that point has to be the tower's, as it is created first.
        if (c.buffers == 1) {
            EXPECT_NE(graphics().towerVB, nullptr);
        }
        // The failed call does not tidy up after itself, so the remains are released before the
        // next case counts from zero.
        releaseGraphicsResources();
        EXPECT_EQ(texturesMade() + buffersMade() + (graphics().spriteBatch != nullptr), 0)
            << c.message;
    }
}

// Picture 152 belongs to the fifth texture, so four exist when it is missing. Picture 154 belongs
// to INGAMEOPTIONS, and damaged bytes give the same kind of message as an absent picture.
TEST_F(GraphicsResourcesTest, MissingOrDamagedPicturesFailAtTheirTexture) {
    missingPicture = 152;
    EXPECT_FALSE(createGraphicsResources());
    EXPECT_EQ(folder.loggedMessage(), "DX_TXT - cannot initialize MMBack texture");
    EXPECT_EQ(texturesMade(), 4);
    releaseGraphicsResources();
    // Picture 152 must be served again, or the second attempt would stop there and never reach the
    // damaged one.
    missingPicture = 0;
    damagedPicture = 154;
    EXPECT_FALSE(createGraphicsResources());
    EXPECT_EQ(folder.loggedMessage(), "DX_TXT - cannot initialize INGAMEOPTIONS texture");
    damagedPicture = 0;
}

TEST_F(GraphicsResourcesTest, TargetPanelMemoryStartsTransparentAndIsUploadedOnUnlock) {
    ASSERT_TRUE(createGraphicsResources());
    PixelCanvas canvas;
    ASSERT_TRUE(lockTexturePixels(TEXTURE_INGAMEOPTIONS, canvas));
    EXPECT_EQ(canvas.width, 512);
    EXPECT_EQ(canvas.height, 512);
    // The pitch counts pixels, not bytes, since it is multiplied by the row to index the pixel
    // array.
    EXPECT_EQ(canvas.pitch, 512);
    // The source picture is all key grey, so every pixel must have become 0, colour as well as
    // alpha.
    bool transparent = true;
    for (int i = 0; i < 512 * 512; ++i) {
        transparent = transparent && canvas.pixels[i] == 0;
    }
    EXPECT_TRUE(transparent);
    PixelCanvas twice;
    // One lock at a time: the second is refused while the first is still held.
    EXPECT_FALSE(lockTexturePixels(TEXTURE_INGAMEOPTIONS, twice));
    // Paints a block 6 wide and 4 high with its corner at (30, 20), 24 pixels in all.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            canvas.pixels[(20 + y) * canvas.pitch + 30 + x] = 0xFF00FF00u;
        }
    }
    // The painted pixels reach the texture with the unlock, so it has to come before the sprite is
    // drawn.
    unlockTexturePixels(TEXTURE_INGAMEOPTIONS);
    // The whole canvas drawn over black shows the painted block alone.
    platform::clearFrame(device, 0xFF000000u);
    platform::beginSprites(graphics().spriteBatch);
    // Without scale or position the texture is drawn at its own size from the top left corner, so
    // texel (30, 20) lands on pixel (30, 20).
    platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_INGAMEOPTIONS],
                         nullptr, nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFFu);
    platform::endSprites(graphics().spriteBatch);
    std::vector<uint32_t> frame = screen.frame();
    // Exactly 24 green pixels and nothing but black elsewhere show that the block arrived whole
    // and that the transparent rest left the frame alone.
    int green = 0;
    int other = 0;
    for (uint32_t pixel : frame) {
        green += pixel == 0xFF00FF00u;
        other += pixel != 0xFF00FF00u && pixel != 0xFF000000u;
    }
    EXPECT_EQ(green, 24);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(frame[20 * 800 + 30], 0xFF00FF00u);
    // Once released, the texture cannot be locked, and the canvas that held a pointer from the
    // earlier lock is cleared to null.
    releaseGraphicsResources();
    EXPECT_FALSE(lockTexturePixels(TEXTURE_INGAMEOPTIONS, canvas));
    EXPECT_EQ(canvas.pixels, nullptr);
}

TEST_F(GraphicsResourcesTest, BuiltInPicturesMakeTheTexturesTheScreensExpect) {
    // Drops the test pictures set in SetUp, so that creation reads those built into the program.
    setPictureSource(nullptr);
    // A program built without pictures skips the test instead of failing it; one picture is looked
    // up to decide.
    if (!platform::findResource(platform::RESOURCE_PICTURE, 148).bytes) {
        GTEST_SKIP() << "the program carries no pictures";
    }
    ASSERT_TRUE(createGraphicsResources()) << folder.loggedMessage();
    // Indexed directly by texture id, so the rows must follow the order of the ids.
    const struct {
        int width;
        int height;
    } sizes[TEXTURE_COUNT] = {{256, 256},   {512, 512},   {16, 16},   {16, 16},
                              {1024, 1024}, {512, 512},   {512, 512}, {1024, 1024},
                              {1024, 1024}, {256, 256},   {512, 256}, {256, 64},
                              {128, 128},   {1024, 1024}, {512, 64},  {512, 256}};
    for (int id = 0; id < TEXTURE_COUNT; ++id) {
        platform::SurfaceDesc desc;
        ASSERT_TRUE(platform::getLevelDesc(graphics().textures[id], 0, desc));
        EXPECT_EQ(desc.width, sizes[id].width) << "texture " << id;
        EXPECT_EQ(desc.height, sizes[id].height) << "texture " << id;
    }
    // INGAMEOPTIONS starts fully transparent.
    PixelCanvas canvas;
    ASSERT_TRUE(lockTexturePixels(TEXTURE_INGAMEOPTIONS, canvas));
    int opaque = 0;
    // Height times pitch covers every pixel of the canvas, since rows are a pitch apart.
    for (int i = 0; i < canvas.height * canvas.pitch; ++i) {
        opaque += canvas.pixels[i] != 0;
    }
    unlockTexturePixels(TEXTURE_INGAMEOPTIONS);
    EXPECT_EQ(opaque, 0);
    // OPTIONS drawn whole over magenta: the key grey never shows, the magenta does around it.
    platform::clearFrame(device, 0xFFFF00FFu);
    platform::beginSprites(graphics().spriteBatch);
    platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_OPTIONS], nullptr,
                         nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFFu);
    platform::endSprites(graphics().spriteBatch);
    std::vector<uint32_t> frame = screen.frame();
    int grey = 0;
    int magenta = 0;
    // Only the 512 x 512 corner that the sprite covers is counted; the rest of the frame is
    // magenta anyway and would make the second check worthless.
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            uint32_t pixel = frame[y * 800 + x];
            grey += pixel == COLOUR_KEY_GREY;
            magenta += pixel == 0xFFFF00FFu;
        }
    }
    EXPECT_EQ(grey, 0);
    // At least a quarter of the picture, more than 65536 of its 262144 pixels, has to let the
    // background through.
    EXPECT_GT(magenta, 512 * 512 / 4);
    // Scaled and off the pixel grid the filtered edges fade out, never towards the grey.
    platform::clearFrame(device, 0xFFFF00FFu);
    // The extra factor and the fractional position keep texels from lining up with pixels, so
    // filtering mixes keyed texels with their neighbours. Grey left in the keyed texels would then
    // show along the edges.
    const glm::vec2 scale(screen.displayProfile().spriteScale.x * 1.37f,
                          screen.displayProfile().spriteScale.y * 1.37f);
    const glm::vec2 at(3.4f, 7.7f);
    platform::beginSprites(graphics().spriteBatch);
    platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_OPTIONS], nullptr,
                         &scale, nullptr, 0.0f, &at, 0xFFFFFFFFu);
    platform::endSprites(graphics().spriteBatch);
    frame = screen.frame();
    // Counted over the whole frame, because the scaled sprite no longer fits the corner checked
    // before.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), COLOUR_KEY_GREY), 0);
}
