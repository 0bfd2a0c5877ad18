// The embedded pictures and sounds: sizes, formats, the keyed atlases' layout, and that every
// sound decodes the way the game loads it.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/graphics_resources.h"
#include "platform/os/resources.h"
#include "render/colour_marks.h"
#include "settings/settings.h"
#include "tests/child_process.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("ArtCrystal", TEST_PROGRAM);
TEST_KIND("ArtGenerators", TEST_PROGRAM);
TEST_KIND("ArtHelp", TEST_PROGRAM);
TEST_KIND("ArtMarks", TEST_PROGRAM);
TEST_KIND("ArtOptions", TEST_PROGRAM);
TEST_KIND("ArtPictures", TEST_PROGRAM);
TEST_KIND("ArtResults", TEST_PROGRAM);
TEST_KIND("ArtRuns", TEST_PROGRAM);
TEST_KIND("ArtSound", TEST_PROGRAM);
TEST_KIND("ArtSounds", TEST_PROGRAM);
TEST_KIND("ArtWorldbrown", TEST_PROGRAM);

namespace {

using platform::RESOURCE_PICTURE;
using platform::RESOURCE_SOUND;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decodes an embedded picture into 32-bit RGBA so that pixels can be read the same way for
// every file.
Surface loadPicture(int32_t id) {
    platform::ResourceData data = platform::findResource(RESOURCE_PICTURE, id);
    if (data.bytes == nullptr) {
        return nullptr;
    }
    SDL_Surface* raw = IMG_Load_RW(SDL_RWFromConstMem(data.bytes, static_cast<int>(data.size)), 1);
    if (raw == nullptr) {
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return Surface(rgba);
}

struct Rgb {
    int r, g, b;
};

Rgb pixel(const SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

bool isKey(Rgb c) {
    return c.r == 39 && c.g == 39 && c.b == 39;
}

struct PictureCase {
    int32_t id;
    int width;
    int height;
    bool alpha; // only the window icon may carry an alpha channel
};

const PictureCase kPictures[] = {
    {103, 64, 64, true},    {114, 360, 60, false},  {148, 256, 256, false}, {150, 512, 512, false},
    {151, 16, 16, false},   {152, 800, 600, false}, {154, 512, 512, false}, {157, 256, 256, false},
    {164, 800, 600, false}, {170, 512, 512, false}, {171, 800, 600, false}, {179, 16, 16, false},
    {190, 512, 256, false}, {192, 128, 128, false}, {200, 256, 64, false},  {201, 800, 600, false},
    {202, 512, 64, false},  {203, 512, 256, false},
};

TEST(ArtPictures, EveryPictureDecodesAtItsSize) {
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.id);
        platform::ResourceData data = platform::findResource(RESOURCE_PICTURE, c.id);
        ASSERT_NE(data.bytes, nullptr);
        SDL_Surface* raw =
            IMG_Load_RW(SDL_RWFromConstMem(data.bytes, static_cast<int>(data.size)), 1);
        ASSERT_NE(raw, nullptr) << IMG_GetError();
        EXPECT_EQ(raw->w, c.width);
        EXPECT_EQ(raw->h, c.height);
        // The keyed atlases rely on the exact grey, not on an alpha channel.
        if (!c.alpha) {
            EXPECT_FALSE(SDL_ISPIXELFORMAT_ALPHA(raw->format->format));
        }
        SDL_FreeSurface(raw);
    }
}

// Every built-in picture is what its generator makes: tools/art run afresh into a folder of its
// own gives the same bytes for each, and makes no picture the program lacks, so a picture is never
// changed by hand and no generator drifts from what the game shows.
TEST(ArtGenerators, RemakeEveryBuiltInPictureByteForByte) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string log = (folder.path() / "log").string();
    const std::string command = "/usr/bin/python3 '" LUMENSPIRE_SOURCE_DIR
                                "/tools/art/make_all.py' --pictures --out '" +
                                folder.path().string() + "' >'" + log + "' 2>&1";
    ASSERT_EQ(runShell(command), 0)
        << "the generators failed (they need python3-numpy, python3-pil and the fonts listed "
           "in tools/art/README.md):\n"
        << readFile(log);
    std::vector<int32_t> made;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "data/pictures")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const int32_t id = std::atoi(name.c_str());
        const platform::ResourceData builtIn = platform::findResource(RESOURCE_PICTURE, id);
        ASSERT_NE(builtIn.bytes, nullptr) << "made, but not built into the program";
        const std::string bytes = readFile(entry.path());
        EXPECT_TRUE(bytes.size() == builtIn.size &&
                    std::memcmp(bytes.data(), builtIn.bytes, bytes.size()) == 0)
            << "differs from the built-in picture";
        made.push_back(id);
    }
    for (int i = 0; i < platform::embeddedResourceCount; ++i) {
        const platform::EmbeddedResource& resource = platform::embeddedResources[i];
        if (resource.type == RESOURCE_PICTURE) {
            EXPECT_NE(std::find(made.begin(), made.end(), resource.id), made.end())
                << resource.fileName << " is made by no generator";
        }
    }
}

TEST(ArtPictures, FadeQuadsArePlainBlackAndWhite) {
    const struct {
        int32_t id;
        int value;
    } cases[] = {{151, 0}, {179, 255}};
    for (const auto& c : cases) {
        Surface s = loadPicture(c.id);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                Rgb p = pixel(s.get(), x, y);
                ASSERT_TRUE(p.r == c.value && p.g == c.value && p.b == c.value)
                    << c.id << " at " << x << "," << y;
            }
        }
    }
}

// Each mist layer is added onto the scene and ends at the picture's left and right edges: the
// picture fades to black towards both, so that no layer shows a step where it stops.
TEST(ArtPictures, TheMistFadesToBlackAtItsLeftAndRightEdges) {
    Surface s = loadPicture(150);
    ASSERT_NE(s, nullptr);
    // The mean brightness of each column.
    std::vector<double> column(static_cast<size_t>(s->w), 0.0);
    for (int x = 0; x < s->w; ++x) {
        for (int y = 0; y < s->h; ++y) {
            const Rgb p = pixel(s.get(), x, y);
            column[x] += (p.r + p.g + p.b) / 3.0 / s->h;
        }
    }
    const auto mean = [&](int from, int to) {
        double sum = 0;
        for (int x = from; x < to; ++x) {
            sum += column[x];
        }
        return sum / (to - from);
    };
    const double middle = mean(s->w / 4, s->w * 3 / 4);
    ASSERT_GT(middle, 10.0);
    for (int side : {0, 1}) {
        SCOPED_TRACE(side == 0 ? "left" : "right");
        const auto at = [&](int fromEdge) { return side == 0 ? fromEdge : s->w - 1 - fromEdge; };
        EXPECT_LT(column[at(0)], 0.5);
        EXPECT_LT(column[at(1)], 0.5);
        // Dark along the edge, the mist coming in only gradually.
        const int band = s->w / 32;
        const double outer = side == 0 ? mean(0, band) : mean(s->w - band, s->w);
        EXPECT_LT(outer, middle / 8);
    }
}

TEST(ArtPictures, IngameCanvasIsKeyColourThroughout) {
    Surface s = loadPicture(154);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            ASSERT_TRUE(isKey(pixel(s.get(), x, y))) << x << "," << y;
        }
    }
}

// Every rectangle the game reads from the OPTIONS atlas (left, top, right, bottom; right and
// bottom exclusive).
struct NamedRect {
    const char* name;
    int l, t, r, b;
};

const NamedRect kOptionsRects[] = {
    {"NEW GAME", 3, 2, 227, 37},        {"CONTINUE", 3, 40, 227, 75},
    {"EXIT", 3, 78, 220, 113},          {"arrow", 231, 2, 247, 21},
    {"GAME OVER", 3, 115, 245, 154},    {"PAUSE", 3, 190, 235, 285},
    {"help hint", 245, 314, 491, 340},  {"TOWER READY", 220, 340, 512, 380},
    {"TIME BONUS", 290, 382, 410, 402}, {"SPIRIT BONUS", 285, 403, 415, 424},
    {"LIFE LOST", 270, 430, 512, 512},  {"digit 0", 264, 50, 282, 74},
    {"digit 1", 264, 74, 282, 98},      {"digit 2", 264, 98, 282, 122},
    {"digit 3", 264, 122, 282, 145},    {"digit 4", 264, 145, 282, 170},
    {"digit 5", 264, 170, 282, 194},    {"digit 6", 264, 194, 282, 218},
    {"digit 7", 264, 218, 282, 242},    {"digit 8", 264, 242, 282, 265},
    {"digit 9", 264, 265, 282, 290},    {"aim 0", 293, 49, 314, 91},
    {"aim 1", 293, 92, 314, 135},       {"aim 2", 293, 135, 314, 178},
    {"aim 3", 293, 178, 314, 221},      {"aim 4", 293, 221, 314, 264},
    {"aim 5", 293, 264, 314, 307},      {"stone frame", 0, 295, 166, 512},
};

int countPicturePixels(const SDL_Surface* s, int l, int t, int r, int b) {
    int n = 0;
    for (int y = t; y < b; ++y) {
        for (int x = l; x < r; ++x) {
            n += isKey(pixel(s, x, y)) ? 0 : 1;
        }
    }
    return n;
}

TEST(ArtOptions, EveryNamedRectangleHoldsAPicture) {
    Surface s = loadPicture(170);
    ASSERT_NE(s, nullptr);
    for (const NamedRect& r : kOptionsRects) {
        int area = (r.r - r.l) * (r.b - r.t);
        int ink = countPicturePixels(s.get(), r.l, r.t, r.r, r.b);
        // a word or glyph covers a good part of its box; a stray speck would not
        EXPECT_GT(ink, area / 8) << r.name;
    }
}

TEST(ArtOptions, TargetPanelPartsAreSolid) {
    Surface s = loadPicture(170);
    ASSERT_NE(s, nullptr);
    // the eight colour tiles are copied whole into the panels: no transparent texel in them
    const int tops[] = {303, 321, 339, 357, 375, 393, 412, 430};
    for (int top : tops) {
        EXPECT_EQ(countPicturePixels(s.get(), 171, top, 187, top + 15), 16 * 15) << top;
    }
    // every tile place of the stone frame is covered, so an empty target slot shows a socket
    for (int k = 0; k < 8; ++k) {
        for (int row = 0; row < 10; ++row) {
            int x = 15 + 17 * k;
            int y = 295 + 22 + 18 * row;
            EXPECT_EQ(countPicturePixels(s.get(), x, y, x + 16, y + 15), 16 * 15)
                << k << "," << row;
        }
    }
}

// Picture pixels a few steps from the key grey: a halo the key would leave around a shape.
int pixelsNearTheKey(const SDL_Surface* s) {
    int near = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            Rgb p = pixel(s, x, y);
            int d = std::max({std::abs(p.r - 39), std::abs(p.g - 39), std::abs(p.b - 39)});
            if (d > 0 && d <= 8) {
                ++near;
            }
        }
    }
    return near;
}

TEST(ArtOptions, NoGreyHaloNearTheKey) {
    Surface s = loadPicture(170);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pixelsNearTheKey(s.get()), 0);
}

TEST(ArtOptions, NothingOutsideTheNamedRectangles) {
    Surface s = loadPicture(170);
    ASSERT_NE(s, nullptr);
    std::unique_ptr<bool[]> inside(new bool[512 * 512]());
    auto mark = [&](int l, int t, int r, int b) {
        for (int y = t; y < b; ++y) {
            for (int x = l; x < r; ++x) {
                inside[y * 512 + x] = true;
            }
        }
    };
    for (const NamedRect& r : kOptionsRects) {
        mark(r.l, r.t, r.r, r.b);
    }
    mark(3, 156, 245, 188); // WORLD MAP
    for (int top : {303, 321, 339, 357, 375, 393, 412, 430}) {
        mark(171, top, 187, top + 15);
    }
    int stray = 0;
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            if (!inside[y * 512 + x] && !isKey(pixel(s.get(), x, y))) {
                ++stray;
            }
        }
    }
    EXPECT_EQ(stray, 0);
}

// Every rectangle the results screen and the title screen read from the RESULTS atlas.
const NamedRect kResultsRects[] = {
    {"ALL TOWERS COMPLETE", 0, 0, 400, 40},
    {"BEST SCORES", 0, 42, 224, 78},
    {"SCORE", 0, 80, 100, 100},
    {"TOWERS", 104, 80, 214, 100},
    {"LEVEL", 218, 80, 308, 100},
    {"DATE", 312, 80, 392, 100},
    {"BEST SCORE", 0, 102, 140, 122},
    {"CLICK OR PRESS ENTER", 0, 124, 270, 146},
    {"NO SCORES YET", 274, 124, 444, 146},
    {"dash", 420, 0, 438, 24},
    {"star", 440, 0, 460, 26},
    {"YOU LEFT THE GAME", 0, 150, 360, 190},
};

// Each rectangle of a keyed atlas holds its picture and nothing lies outside them.
void expectOnlyTheNamedRectanglesHoldPictures(const SDL_Surface* s,
                                              std::span<const NamedRect> rects) {
    std::vector<bool> inside(static_cast<size_t>(s->w * s->h), false);
    for (const NamedRect& r : rects) {
        int area = (r.r - r.l) * (r.b - r.t);
        EXPECT_GT(countPicturePixels(s, r.l, r.t, r.r, r.b), area / 10) << r.name;
        for (int y = r.t; y < r.b; ++y) {
            for (int x = r.l; x < r.r; ++x) {
                inside[y * s->w + x] = true;
            }
        }
    }
    int stray = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            stray += !inside[y * s->w + x] && !isKey(pixel(s, x, y)) ? 1 : 0;
        }
    }
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(pixelsNearTheKey(s), 0);
}

TEST(ArtResults, EveryNamedRectangleHoldsAPictureAndNothingLiesBeside) {
    Surface s = loadPicture(190);
    ASSERT_NE(s, nullptr);
    expectOnlyTheNamedRectanglesHoldPictures(s.get(), kResultsRects);
    // The dash of a date sits at the height of the digits' middle, as a dash between digits does.
    Surface options = loadPicture(170);
    ASSERT_NE(options, nullptr);
    auto inkRows = [](const SDL_Surface* picture, int l, int t, int r, int b, int& top,
                      int& bottom) {
        top = b;
        bottom = t;
        for (int y = t; y < b; ++y) {
            for (int x = l; x < r; ++x) {
                if (!isKey(pixel(picture, x, y))) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
            }
        }
    };
    int digitTop = 0, digitBottom = 0, dashTop = 0, dashBottom = 0;
    inkRows(options.get(), 264, 50, 282, 74, digitTop, digitBottom);
    inkRows(s.get(), 420, 0, 438, 24, dashTop, dashBottom);
    const int digitMiddle = (digitTop - 50) + (digitBottom - digitTop) / 2;
    EXPECT_LE(std::abs((dashTop + dashBottom) / 2 - digitMiddle), 2);
}

// The rows of a rectangle that hold ink, top inclusive, bottom exclusive; and its widest ink.
void inkExtent(const SDL_Surface* picture, int l, int t, int r, int b, int& top, int& bottom,
               int& width) {
    top = b;
    bottom = t;
    int left = r, right = l;
    for (int y = t; y < b; ++y) {
        for (int x = l; x < r; ++x) {
            if (!isKey(pixel(picture, x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
        }
    }
    width = right > left ? right - left : 0;
}

// RUNS: the title screen's line of the runs, the code's label, the runs' headings and the letters
// of tower codes, and nothing beside them. A letter stands on the rows a HUD digit stands on and
// is no wider than the widest digit, so that a code reads as one line with its digits.
TEST(ArtRuns, EveryNamedRectangleHoldsAPictureAndTheLettersLineUpWithTheDigits) {
    std::vector<NamedRect> rects = {
        {"E: ENDLESS TOWERS", 0, 0, 250, 26},  {"T: TOWER OF THE DAY", 254, 0, 504, 26},
        {"TOWER CODE", 0, 28, 140, 48},        {"ENDLESS TOWERS", 0, 50, 330, 90},
        {"TOWER OF THE DAY", 0, 92, 370, 132}, {"TOWER COMPLETE", 0, 134, 350, 174},
    };
    static const char letters[] = "ABCDEFGHJKMNPQRSTUVWXYZ";
    static char names[sizeof letters][2] = {};
    for (int i = 0; letters[i] != 0; ++i) {
        names[i][0] = letters[i];
        rects.push_back({names[i], 18 * i, 224, 18 * i + 18, 248});
    }
    Surface s = loadPicture(203);
    ASSERT_NE(s, nullptr);
    expectOnlyTheNamedRectanglesHoldPictures(s.get(), rects);

    // The digits' ink: a flat top one row higher than a round one, one bottom, and the widest.
    Surface options = loadPicture(170);
    ASSERT_NE(options, nullptr);
    const int digitTops[11] = {50, 74, 98, 122, 145, 170, 194, 218, 242, 265, 290};
    int highest = 24, lowest = 0, digitBottom = -1, widest = 0;
    for (int d = 0; d < 10; ++d) {
        int top = 0, bottom = 0, width = 0;
        inkExtent(options.get(), 264, digitTops[d], 282, digitTops[d + 1], top, bottom, width);
        highest = std::min(highest, top - digitTops[d]);
        lowest = std::max(lowest, top - digitTops[d]);
        EXPECT_TRUE(digitBottom < 0 || digitBottom == bottom - digitTops[d]) << d;
        digitBottom = bottom - digitTops[d];
        widest = std::max(widest, width);
    }
    for (int i = 0; letters[i] != 0; ++i) {
        SCOPED_TRACE(letters[i]);
        int top = 0, bottom = 0, width = 0;
        inkExtent(s.get(), 18 * i, 224, 18 * i + 18, 248, top, bottom, width);
        EXPECT_GE(top - 224, highest);
        EXPECT_LE(top - 224, lowest);
        EXPECT_EQ(bottom - 224, digitBottom);
        EXPECT_LE(width, widest);
    }
}

TEST(ArtSound, BothWordsOfTheSignAndNothingBeside) {
    const NamedRect rects[] = {{"SOUND OFF", 0, 0, 200, 30}, {"SOUND ON", 0, 32, 200, 62}};
    Surface s = loadPicture(200);
    ASSERT_NE(s, nullptr);
    expectOnlyTheNamedRectanglesHoldPictures(s.get(), rects);
}

// The caption over the first page of the help screen holds its words and nothing beside, and at
// every screen size it lands inside the page's frame on plain ground: no letter of the page lies
// under it or within a few pixels of it.
TEST(ArtHelp, TheCaptionLiesOnThePlainGroundOfTheFirstPage) {
    Surface caption = loadPicture(202);
    Surface page = loadPicture(171);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(page, nullptr);
    const platform::SpriteRect& r = HELP_CAPTION_RECT;
    const NamedRect rects[] = {{"TAB: MORE CONTROLS", r.left, r.top, r.right, r.bottom}};
    expectOnlyTheNamedRectanglesHoldPictures(caption.get(), rects);
    int left = r.right, top = r.bottom, right = r.left, bottom = r.top;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (!isKey(pixel(caption.get(), x, y))) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    for (int resolution = 0; resolution < 3; ++resolution) {
        DisplayProfile profile;
        selectDisplayProfile(resolution, profile);
        SCOPED_TRACE(profile.screenWidth);
        const float sx = profile.spriteScale.x, sy = profile.spriteScale.y;
        // The caption's screen pixels, then the page's pixels there: the 800 x 600 page is
        // stretched over 1024 x 1024 and drawn from the corner at the same scale.
        const float atX = HELP_CAPTION_X * static_cast<float>(profile.screenWidth);
        const float atY = HELP_CAPTION_Y * static_cast<float>(profile.screenHeight);
        const float toPageX = 800.0f / (1024.0f * sx), toPageY = 600.0f / (1024.0f * sy);
        const int margin = 3;
        const int pageLeft = static_cast<int>((atX + left * sx) * toPageX) - margin;
        const int pageRight = static_cast<int>((atX + right * sx) * toPageX) + margin;
        const int pageTop = static_cast<int>((atY + top * sy) * toPageY) - margin;
        const int pageBottom = static_cast<int>((atY + bottom * sy) * toPageY) + margin;
        // The frame's lines run 8 to 13 pixels from the page's edges.
        EXPECT_GE(pageLeft, 14);
        EXPECT_LE(pageRight, 800 - 14);
        EXPECT_LE(pageBottom, 600 - 14);
        int letters = 0;
        for (int y = pageTop; y < pageBottom; ++y) {
            for (int x = pageLeft; x < pageRight; ++x) {
                const Rgb p = pixel(page.get(), x, y);
                letters += std::max({p.r, p.g, p.b}) > 110 ? 1 : 0;
            }
        }
        EXPECT_EQ(letters, 0) << "page pixels " << pageLeft << "," << pageTop << " to " << pageRight
                              << "," << pageBottom;
    }
}

// Relative luminance of a colour, 0 for black to 1 for white.
double luminance(Rgb c) {
    auto linear = [](int v) {
        const double u = v / 255.0;
        return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The colour marks: every digit's cell, as the game cuts them, holds strokes of one flat ink from
// its top row to its bottom, and nothing lies beside. A digit only stands on its own colour, and
// its ink stands out from that colour's tile by a contrast of at least 4 to 1, light or dark. The
// digits of one size all differ, and 1 has less ink than 8.
TEST(ArtMarks, EveryDigitIsOneInkThatStandsOutFromItsColour) {
    Surface s = loadPicture(192);
    Surface options = loadPicture(170);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(options, nullptr);
    const int tileTops[9] = {0, 430, 412, 393, 375, 357, 339, 321, 303}; // by colour, in OPTIONS
    std::vector<bool> inside(static_cast<size_t>(s->w * s->h), false);
    for (int size = 0; size < MARK_SIZE_COUNT; ++size) {
        std::vector<std::vector<bool>> glyphs;
        std::vector<int> ink;
        for (CrystalColor colour = 1; colour <= 8; ++colour) {
            SCOPED_TRACE(testing::Message() << "size " << size << " digit " << colour);
            const platform::SpriteRect r = markCell(size, colour);
            ASSERT_LE(r.right, s->w);
            ASSERT_LE(r.bottom, s->h);
            std::vector<bool> glyph;
            std::vector<bool> rows(static_cast<size_t>(r.bottom - r.top), false);
            int opaque = 0;
            Rgb first{-1, -1, -1};
            bool oneInk = true;
            for (int y = r.top; y < r.bottom; ++y) {
                for (int x = r.left; x < r.right; ++x) {
                    inside[y * s->w + x] = true;
                    const Rgb p = pixel(s.get(), x, y);
                    glyph.push_back(!isKey(p));
                    if (isKey(p)) {
                        continue;
                    }
                    ++opaque;
                    rows[y - r.top] = true;
                    if (first.r < 0) {
                        first = p;
                    }
                    oneInk = oneInk && p.r == first.r && p.g == first.g && p.b == first.b;
                }
            }
            EXPECT_TRUE(oneInk);
            EXPECT_TRUE(rows.front() && rows.back()) << "the strokes fill the cell's height";
            ASSERT_GT(opaque, 0);
            double tile = 0.0;
            for (int y = tileTops[colour]; y < tileTops[colour] + 15; ++y) {
                for (int x = 171; x < 187; ++x) {
                    tile += luminance(pixel(options.get(), x, y)) / (16 * 15);
                }
            }
            const double stroke = luminance(first);
            const double contrast =
                (std::max(tile, stroke) + 0.05) / (std::min(tile, stroke) + 0.05);
            EXPECT_GE(contrast, 4.0);
            for (size_t other = 0; other < glyphs.size(); ++other) {
                EXPECT_NE(glyph, glyphs[other]) << "the same as digit " << other + 1;
            }
            glyphs.push_back(glyph);
            ink.push_back(opaque);
        }
        EXPECT_LT(ink[0], ink[7]) << size;
    }
    int stray = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            stray += !inside[y * s->w + x] && !isKey(pixel(s.get(), x, y)) ? 1 : 0;
        }
    }
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(pixelsNearTheKey(s.get()), 0);
}

TEST(ArtCrystal, RowsRunFromRedToBlack) {
    Surface s = loadPicture(148);
    ASSERT_NE(s, nullptr);
    // the flat band right of the tiles carries each row's colour
    struct Expect {
        int row;
        bool redOverBlue;
        bool greenOverRed;
        bool blueOverGreen;
    };
    const Expect rows[] = {
        {0, true, false, false}, // red
        {3, false, true, false}, // green
        {5, false, false, true}, // blue
    };
    for (const Expect& e : rows) {
        Rgb p = pixel(s.get(), 160, e.row * 32 + 16);
        EXPECT_EQ(p.r > p.b + 60, e.redOverBlue) << e.row;
        EXPECT_EQ(p.g > p.r + 60, e.greenOverRed) << e.row;
        EXPECT_EQ(p.b > p.g + 60, e.blueOverGreen) << e.row;
    }
    Rgb white = pixel(s.get(), 160, 2 * 32 + 16);
    Rgb black = pixel(s.get(), 160, 7 * 32 + 16);
    EXPECT_GT(white.r + white.g + white.b, 3 * 200);
    EXPECT_LT(black.r + black.g + black.b, 3 * 140);
}

TEST(ArtCrystal, EachRowHasThreeDistinctFacesAndAFlatBand) {
    Surface s = loadPicture(148);
    ASSERT_NE(s, nullptr);
    auto tileDifference = [&](int row, int a, int b) {
        long sum = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                Rgb p = pixel(s.get(), 32 * a + x, 32 * row + y);
                Rgb q = pixel(s.get(), 32 * b + x, 32 * row + y);
                sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            }
        }
        return sum / (32 * 32);
    };
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GT(tileDifference(row, 0, 1), 10);
        EXPECT_GT(tileDifference(row, 1, 2), 10);
        EXPECT_GT(tileDifference(row, 0, 2), 10);
        Rgb first = pixel(s.get(), 96, 32 * row);
        for (int y = 32 * row; y < 32 * row + 32; ++y) {
            for (int x = 96; x < 256; ++x) {
                Rgb p = pixel(s.get(), x, y);
                ASSERT_TRUE(p.r == first.r && p.g == first.g && p.b == first.b) << x << "," << y;
            }
        }
    }
}

// The HUD prints its digits at fractions of the screen with glyphs scaled by spriteScale, over
// the 800 x 600 backdrop stretched to 1024 x 1024 and drawn with the same scale. Each printed
// glyph must land on the dark inside of its box in the backdrop at every resolution.
TEST(ArtWorldbrown, HudBoxesFrameThePrintedDigits) {
    Surface s = loadPicture(164);
    ASSERT_NE(s, nullptr);
    const struct {
        int width, height;
        float sx, sy;
    } profiles[] = {
        {640, 480, 0.625f, 0.472f}, {800, 600, 0.781f, 0.588f}, {1024, 768, 0.998f, 0.753f}};
    const struct {
        const char* name;
        float y;
        float xs[5]; // the x of every character of the longest number the row prints
        int count;
    } rows[] = {
        {"lives", 0.724f, {0.893f, 0.904f}, 2},
        {"spirit", 0.77f, {0.889f, 0.9f, 0.911f}, 3},
        {"time", 0.815f, {0.881f, 0.892f, 0.903f, 0.914f}, 4},
        {"score", 0.861f, {0.876f, 0.887f, 0.898f, 0.909f, 0.92f}, 5},
        {"towers left", 0.926f, {0.875f, 0.886f}, 2},
        {"level", 0.926f, {0.91f, 0.921f}, 2},
    };
    // the glyph's ink inside its 18 x 24 atlas cell
    const int inkLeft = 3, inkTop = 2, inkRight = 15, inkBottom = 21;
    for (const auto& p : profiles) {
        float toBackX = 800.0f / (1024.0f * p.sx);
        float toBackY = 600.0f / (1024.0f * p.sy);
        for (const auto& r : rows) {
            for (int k = 0; k < r.count; ++k) {
                float x = p.width * r.xs[k];
                float y = p.height * r.y;
                const int cornersX[] = {inkLeft, inkRight};
                const int cornersY[] = {inkTop, inkBottom};
                for (int cx : cornersX) {
                    for (int cy : cornersY) {
                        int bx = static_cast<int>((x + cx * p.sx) * toBackX);
                        int by = static_cast<int>((y + cy * p.sy) * toBackY);
                        ASSERT_TRUE(bx >= 0 && bx < 800 && by >= 0 && by < 600);
                        Rgb c = pixel(s.get(), bx, by);
                        EXPECT_LT(c.r + c.g + c.b, 120)
                            << r.name << " glyph " << k << " at " << p.width << "x" << p.height
                            << " lands on " << bx << "," << by;
                    }
                }
            }
        }
    }
}

class ArtSounds : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    }
    void TearDown() override {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
};

const int32_t kEffects[] = {172, 173, 174, 175, 176, 177, 178, 182, 183};

TEST_F(ArtSounds, EffectsAreMpeg1Layer3At44k) {
    for (int32_t id : kEffects) {
        SCOPED_TRACE(id);
        platform::ResourceData data = platform::findResource(RESOURCE_SOUND, id);
        ASSERT_NE(data.bytes, nullptr);
        ASSERT_GT(data.size, 4u);
        const uint8_t* h = data.bytes;
        ASSERT_FALSE(h[0] == 'I' && h[1] == 'D' && h[2] == '3') << "no tag expected";
        EXPECT_EQ(h[0], 0xFF);
        EXPECT_EQ(h[1] & 0xE0, 0xE0);    // frame sync
        EXPECT_EQ((h[1] >> 3) & 3, 3);   // MPEG-1
        EXPECT_EQ((h[1] >> 1) & 3, 1);   // Layer III
        EXPECT_EQ((h[2] >> 2) & 3, 0);   // 44100 Hz
        EXPECT_NE((h[2] >> 4) & 15, 15); // a valid bitrate
        Mix_Chunk* chunk =
            Mix_LoadWAV_RW(SDL_RWFromConstMem(data.bytes, static_cast<int>(data.size)), 1);
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        EXPECT_GT(chunk->alen, 44100u * 4 / 20); // at least 50 ms of stereo 16-bit sound
        Mix_FreeChunk(chunk);
    }
}

TEST_F(ArtSounds, TowerTurnLoopsWithoutAJump) {
    platform::ResourceData data = platform::findResource(RESOURCE_SOUND, 177);
    ASSERT_NE(data.bytes, nullptr);
    Mix_Chunk* chunk =
        Mix_LoadWAV_RW(SDL_RWFromConstMem(data.bytes, static_cast<int>(data.size)), 1);
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
    size_t frames = chunk->alen / 4;
    ASSERT_GT(frames, 44100u); // over a second, so a quarter turn repeats it at most once
    // where the loop meets itself the wave steps no further than anywhere inside the clip
    for (int ch = 0; ch < 2; ++ch) {
        int widest = 0;
        for (size_t i = 1; i < frames; ++i) {
            widest = std::max(widest, std::abs(s[i * 2 + ch] - s[(i - 1) * 2 + ch]));
        }
        int seam = std::abs(s[ch] - s[(frames - 1) * 2 + ch]);
        EXPECT_LE(seam, widest) << ch;
        EXPECT_LT(seam, 2000) << ch;
    }
    Mix_FreeChunk(chunk);
}

TEST_F(ArtSounds, MusicDecodesAndLastsAMinute) {
    const struct {
        int32_t id;
        size_t minBytes;
    } tracks[] = {{180, 100000}, {181, 100000}};
    for (const auto& t : tracks) {
        SCOPED_TRACE(t.id);
        platform::ResourceData data = platform::findResource(RESOURCE_SOUND, t.id);
        ASSERT_NE(data.bytes, nullptr);
        // the menu raises its volume only once the decoder is past 19000 bytes
        EXPECT_GT(data.size, t.minBytes);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.bytes), 4), "OggS");
        Mix_Music* music =
            Mix_LoadMUS_RW(SDL_RWFromConstMem(data.bytes, static_cast<int>(data.size)), 1);
        ASSERT_NE(music, nullptr) << Mix_GetError();
        EXPECT_EQ(Mix_GetMusicType(music), MUS_OGG);
        EXPECT_GE(Mix_MusicDuration(music), 60.0);
        Mix_FreeMusic(music);
    }
}

} // namespace
