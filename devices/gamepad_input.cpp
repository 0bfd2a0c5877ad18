/*
 * Merges one read of the pads into an InputState that already holds the keyboard and mouse. Stick
 * and d-pad pushes become mouse counts for moveCursor to scale, while buttons are OR-ed into keys
 * and mouse buttons, so a pad can press but never release what another device holds. Fractions of
 * counts and the Start/Back history persist between reads in a PadCarry, which pollGamepads keeps
 * for the run and resetGamepadInput clears.
 */
#include "devices/gamepad_input.h"

#include <cmath>

namespace {

constexpr float DEAD_ZONE = 0.24f; // of the stick's full push
constexpr float FULL_PUSH = 32767.0f;

PadCarry padCarry;

bool down(const platform::PadState& pad, platform::PadButton button) {
    return (pad.buttons[button] & 0x80) != 0;
}

// Whole counts of the pixels wanted this frame, the rest carried to the next.
int32_t takeCounts(float push, float pixelsPerCount, float& carried) {
    if (push == 0.0f) {
        carried = 0.0f; // a stick let go stops where it is
        return 0;
    }
    const float wanted = carried + push * pixelsPerCount;
    // Truncation goes toward zero, so both directions behave alike: -2.6 wanted hands on -2 and
    // carries -0.6.
    const float whole = std::trunc(wanted);
    carried = wanted - whole;
    return static_cast<int32_t>(whole);
}

} // namespace

PadChordStep stepPadChord(const PadChord& chord, bool startDown, bool backDown) {
    PadChordStep step;
    const bool together = startDown && backDown;
    step.escape = together;
    // Acts on release, judged by the previous read's joined flag, so letting both go in the same
    // read gives neither P nor H.
    step.pause = chord.startDown && !startDown && !chord.startJoined;
    step.help = chord.backDown && !backDown && !chord.backJoined;
    step.next.startDown = startDown;
    step.next.backDown = backDown;
    // Once set, the flag lasts until this button itself goes up, even if the other was released
    // long before.
    step.next.startJoined = startDown && (chord.startJoined || together);
    step.next.backJoined = backDown && (chord.backJoined || together);
    return step;
}

float stickPush(int16_t value, int16_t other) {
    const float a = static_cast<float>(value) / FULL_PUSH;
    const float b = static_cast<float>(other) / FULL_PUSH;
    const float length = std::sqrt(a * a + b * b);
    if (length <= DEAD_ZONE) {
        return 0.0f;
    }
    // Rescaled so the push grows from 0 at the dead zone's edge: a length of 0.62 gives 0.38 /
    // 0.76 = 0.5. Corners longer than 1 count as 1.
    const float beyond = (std::fmin(length, 1.0f) - DEAD_ZONE) / (1.0f - DEAD_ZONE);
    const float push = a / length * beyond;
    return std::fmax(-1.0f, std::fmin(1.0f, push));
}

void addPadInput(InputState& input, const platform::PadState& pad, PadCarry& carry,
                 float frameFactor, float cursorSpeed, const DisplayProfile& displayProfile,
                 bool aimByCubes) {
    using namespace platform;
    if (pad.interrupted) {
        carry = {}; // what was held went away unreleased: no P or H from it
    }
    float pushX = stickPush(pad.stickX, pad.stickY);
    float pushY = stickPush(pad.stickY, pad.stickX);
    if (aimByCubes) {
        input.keys[KEY_W] |= pad.buttons[PAD_UP];
        input.keys[KEY_A] |= pad.buttons[PAD_LEFT];
        input.keys[KEY_S] |= pad.buttons[PAD_DOWN];
        input.keys[KEY_D] |= pad.buttons[PAD_RIGHT];
    } else {
        pushX += (down(pad, PAD_RIGHT) ? 1.0f : 0.0f) - (down(pad, PAD_LEFT) ? 1.0f : 0.0f);
        pushY += (down(pad, PAD_DOWN) ? 1.0f : 0.0f) - (down(pad, PAD_UP) ? 1.0f : 0.0f);
    }
    // Stick and d-pad together could sum to 2, twice the full speed.
    pushX = std::fmax(-1.0f, std::fmin(1.0f, pushX));
    pushY = std::fmax(-1.0f, std::fmin(1.0f, pushY));
    const float pixelsPerSecond = static_cast<float>(displayProfile.screenWidth);
    const float pixelsPerCount = cursorSpeed * frameFactor;
    if (pixelsPerCount > 0.0f) {
        // The frame time cancels out: width 1024 at cursor speed 2 gives 512 counts, which
        // moveCursor turns into 10.24 pixels at a factor of 0.01.
        const float countsPerPush = pixelsPerSecond * frameFactor / pixelsPerCount;
        input.mouse.dx += takeCounts(pushX, countsPerPush, carry.countsX);
        input.mouse.dy += takeCounts(pushY, countsPerPush, carry.countsY);
    }
    input.mouse.buttons[0] |= pad.buttons[PAD_A];
    input.mouse.buttons[1] |= pad.buttons[PAD_B];
    input.keys[KEY_LEFT] |= pad.buttons[PAD_LEFT_SHOULDER];
    input.keys[KEY_RIGHT] |= pad.buttons[PAD_RIGHT_SHOULDER];
    const PadChordStep step = stepPadChord(carry.chord, down(pad, PAD_START), down(pad, PAD_BACK));
    carry.chord = step.next;
    input.keys[KEY_P] |= step.pause ? 0x80 : 0x00;
    input.keys[KEY_H] |= step.help ? 0x80 : 0x00;
    input.keys[KEY_ESCAPE] |= step.escape ? 0x80 : 0x00;
}

void pollGamepads(InputState& input, float frameFactor, float cursorSpeed,
                  const DisplayProfile& displayProfile, bool aimByCubes) {
    platform::PadState pad;
    platform::readGamepads(pad);
    addPadInput(input, pad, padCarry, frameFactor, cursorSpeed, displayProfile, aimByCubes);
}

void resetGamepadInput() {
    // Also forgets a held Start or Back, whose release would otherwise act in the new run.
    padCarry = {};
}
