#include "app/colour_marks_key.h"

#include "app/demo.h"
#include "settings/settings.h"

namespace {

bool keyLatch = false; // C was down at the poll before

} // namespace

void colourMarksKey(Run& run) {
    const bool down = keyDown(run.inputState, KEY_C);
    if (down && !keyLatch) {
        run.settings.colourMarks = run.settings.colourMarks != 0 ? 0 : 1;
        if (!demoPlaying()) {
            // The player's own stored choices with the new one: a run that a replay handed over
            // holds the demo's launcher choices, which are not the player's.
            Settings stored;
            loadSettings(stored);
            stored.colourMarks = run.settings.colourMarks;
            saveSettings(stored);
        }
    }
    keyLatch = down;
}
