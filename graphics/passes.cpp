/*
 * Keeps one texture filter for the 3D scenes and puts it on copies of the constant passes.
 */
#include "graphics/passes.h"

namespace {

platform::TextureFilter sceneFilter = platform::FILTER_NEAREST;

} // namespace

void chooseSceneFilter(int32_t filtering) {
    sceneFilter = filtering == 2 ? platform::FILTER_LINEAR : platform::FILTER_NEAREST;
}

platform::Pass withSceneFilter(platform::Pass pass) {
    pass.filter = sceneFilter;
    return pass;
}
