#include <gtest/gtest.h>

#include <cstdlib>

// The suite runs headless wherever it is started: SDL's offscreen video over Mesa's software
// renderer and the dummy audio driver, unless the caller chose otherwise.
int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
