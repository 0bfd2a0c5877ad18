/*
 * Checks, with plain values and no window, how the scale of the picture is settled. One table
 * feeds chooseDisplayScale the possible sources of a scale and expects the winner; the next gives
 * scaleToFit a desktop scale and an area and expects the scale that is kept. The last checks turn
 * lengths in pixels into the desktop's units with desktopLength.
 */
#include <gtest/gtest.h>

#include "platform/os/display_scale.h"

namespace {

TEST(DisplayScale, ThePlayersChoiceComesFirstThenGdkScaleThenTheOutputThenXftDpi) {
    const struct {
        const char* label;
        // In order: LUMENSPIRE_SCALE, GDK_SCALE, the X resource text and the Wayland output's
        // scale, with null or 0 for a source that is not set. Xft.dpi counts in whole steps of 96,
        // so 288 gives 3, 144 gives 1, and 72 is raised to 1.
        platform::ScaleSources sources;
        // pixelsPerPoint follows the output's scale even when another source sets the scale: the
        // second row expects 3 and 2.
        int scale, pixelsPerPoint;
        // refused reports a bad LUMENSPIRE_SCALE; a GDK_SCALE of 12 is passed over without it.
        bool chosen, refused;
    } cases[] = {
        {"nothing set", {}, 1, 1, false, false},
        {"LUMENSPIRE_SCALE", {"3", "2", "Xft.dpi:\t192\n", 2}, 3, 2, true, false},
        {"LUMENSPIRE_SCALE with spaces", {" 2 ", nullptr, nullptr, 0}, 2, 1, true, false},
        {"GDK_SCALE", {nullptr, "2", "Xft.dpi:\t96\n", 0}, 2, 1, false, false},
        {"an empty LUMENSPIRE_SCALE is not set", {"", "2", nullptr, 0}, 2, 1, false, false},
        {"the Wayland output", {nullptr, nullptr, nullptr, 2}, 2, 2, false, false},
        {"Xft.dpi 192", {nullptr, nullptr, "Xft.dpi:\t192\n", 0}, 2, 1, false, false},
        {"Xft.dpi among others",
         {nullptr, nullptr, "*foo: 1\nXft.dpi :  288\nXft.x: 2", 0},
         3,
         1,
         false,
         false},
        {"Xft.dpi 144 rounds down", {nullptr, nullptr, "Xft.dpi:\t144\n", 0}, 1, 1, false, false},
        {"Xft.dpi below 96", {nullptr, nullptr, "Xft.dpi: 72", 0}, 1, 1, false, false},
        {"Xft.dpi in tenths", {nullptr, nullptr, "Xft.dpi: 192.5", 0}, 2, 1, false, false},
        {"no Xft.dpi",
         {nullptr, nullptr, "Xft.dpix: 192\nXcursor.size: 48\n", 0},
         1,
         1,
         false,
         false},
        {"a bad Xft.dpi", {nullptr, nullptr, "Xft.dpi: lots", 0}, 1, 1, false, false},
        {"a bad LUMENSPIRE_SCALE is said and passed over",
         {"two", "2", nullptr, 0},
         2,
         1,
         false,
         true},
        {"a LUMENSPIRE_SCALE of 0", {"0", nullptr, nullptr, 0}, 1, 1, false, true},
        {"one too large", {"9", nullptr, nullptr, 0}, 1, 1, false, true},
        {"the largest", {"8", nullptr, nullptr, 0}, 8, 1, true, false},
        {"a fraction", {"1.5", nullptr, nullptr, 0}, 1, 1, false, true},
        {"a GDK_SCALE past the largest", {nullptr, "12", "Xft.dpi: 192", 0}, 2, 1, false, false},
        {"an output scale past the largest", {nullptr, nullptr, nullptr, 16}, 1, 16, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts as the opposite of the expected value, so a call that leaves it unwritten fails
        // the row.
        bool refused = !c.refused;
        const platform::DisplayScale scale = platform::chooseDisplayScale(c.sources, refused);
        EXPECT_EQ(scale.scale, c.scale);
        EXPECT_EQ(scale.pixelsPerPoint, c.pixelsPerPoint);
        EXPECT_EQ(scale.chosen, c.chosen);
        EXPECT_EQ(refused, c.refused);
    }
}

// The desktop's own scale gives way where the picture would outgrow the area; the player's does
// not. On a Wayland output of scale 2 the area is counted in units of two pixels.
TEST(DisplayScale, APictureTooLargeForTheAreaTakesTheLargestScaleThatFits) {
    const struct {
        platform::DisplayScale desktop;
        int areaWidth, areaHeight;
        // At 3 the picture is 1218 pixels high, too much for 1080, so 2 is expected. With two
        // pixels per unit, a width of 374 holds 748 pixels, just enough for scale 2, while 373
        // holds 746 and drops to 1.
        int scale;
    } cases[] = {
        {{2, 1, false}, 3840, 2160, 2}, {{3, 1, false}, 1920, 1080, 2},
        {{3, 1, false}, 1120, 1200, 2}, {{2, 1, false}, 747, 2000, 1},
        {{4, 1, true}, 1024, 768, 4},   {{2, 2, false}, 374, 406, 2},
        {{2, 2, false}, 373, 406, 1},   {{1, 1, false}, 100, 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.desktop.scale << " in " << c.areaWidth << "x" << c.areaHeight);
        EXPECT_EQ(platform::scaleToFit(c.desktop, 374, 406, c.areaWidth, c.areaHeight), c.scale);
    }
    EXPECT_EQ(platform::desktopLength(2048, {2, 1, false}), 2048);
    EXPECT_EQ(platform::desktopLength(2048, {2, 2, false}), 1024);
    // 374 / 3 is 124.67, rounded up.
    EXPECT_EQ(platform::desktopLength(374, {1, 3, false}), 125); // never less than the picture
}

} // namespace
