// The help screen's two pages as the snapshot tool draws them: each covers the screen, and the
// first carries the caption that names the key of the second, readable at every size.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/graphics_resources.h"
#include "platform/os/picture.h"
#include "tests/snapshot_run.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("SnapshotHelp", TEST_PROGRAM);

namespace {

// The caption's lettering, pale gold at its top to deep gold below; the page around it is dark.
bool gold(uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r > 170 && r + g > 300 && r >= b;
}

} // namespace

TEST(SnapshotHelp, EachPageCoversTheScreenAndTheFirstCarriesTheCaption) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const struct {
        const char* size;
        float scaleX, scaleY; // the display profile's sprite scale
    } sizes[] = {
        {"640x480", 0.625f, 0.472f}, {"800x600", 0.781f, 0.588f}, {"1024x768", 0.998f, 0.753f}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.size);
        const platform::Picture first = snapshotHelpPage(folder, s.size, 1);
        const platform::Picture second = snapshotHelpPage(folder, s.size, 2);
        ASSERT_FALSE(first.pixels.empty());
        ASSERT_EQ(first.pixels.size(), second.pixels.size());
        size_t lit[2] = {}, differing = 0;
        for (size_t i = 0; i < first.pixels.size(); ++i) {
            lit[0] += (first.pixels[i] & 0xFFFFFFu) != 0;
            lit[1] += (second.pixels[i] & 0xFFFFFFu) != 0;
            differing += first.pixels[i] != second.pixels[i];
        }
        EXPECT_GT(lit[0], first.pixels.size() * 99 / 100);
        EXPECT_GT(lit[1], first.pixels.size() * 99 / 100);
        EXPECT_GT(differing, first.pixels.size() / 5);
        // The caption's letters: gold, where the caption goes, their capitals at least ten
        // pixels high.
        const int left = static_cast<int>(HELP_CAPTION_X * static_cast<float>(first.width));
        const int top = static_cast<int>(HELP_CAPTION_Y * static_cast<float>(first.height));
        const int right = left + static_cast<int>(HELP_CAPTION_RECT.right * s.scaleX) + 1;
        const int bottom =
            std::min(first.height, top + static_cast<int>(HELP_CAPTION_RECT.bottom * s.scaleY) + 1);
        int golden = 0, highest = bottom, lowest = top;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (gold(first.pixels[static_cast<size_t>(y) * first.width + x])) {
                    ++golden;
                    highest = std::min(highest, y);
                    lowest = std::max(lowest, y + 1);
                }
            }
        }
        EXPECT_GT(golden, (right - left) * (bottom - top) / 20);
        EXPECT_GE(lowest - highest, 10);
    }
    EXPECT_EQ(snapshotIn(folder.path(), "--scene help --size 640x480 --page 3 --out bad.png"), 2);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "bad.png"));
}
