#include "app/colour_marks_key.h"

namespace {

bool keyLatch = false; // C was down at the poll before

} // namespace

bool colourMarksKey(Run& run) {
    const bool down = keyDown(run.inputState, KEY_C);
    const bool pressed = down && !keyLatch;
    if (pressed) {
        run.settings.colourMarks = run.settings.colourMarks != 0 ? 0 : 1;
    }
    keyLatch = down;
    return pressed;
}
