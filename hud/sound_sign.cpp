/*
 * Shows a timed sign from one piece of state shared by its functions. showSoundSign sets the full
 * time, drawSoundSign derives visibility and opacity from what is left, and stepSoundSign counts
 * it down to zero, where nothing is drawn.
 */
#include "hud/sound_sign.h"

#include <glm/glm.hpp>

#include "graphics/graphics_resources.h"
#include "platform/gl/sprite.h"

namespace {

constexpr float SIGN_SECONDS = 2.0f;
constexpr float FADE_SECONDS = 0.4f;                      // the last part, as it fades away
constexpr platform::SpriteRect offRect = {0, 0, 200, 30}; // in SOUND
constexpr platform::SpriteRect onRect = {0, 32, 200, 62};
constexpr float MARGIN = 0.015f; // of the screen's width, from its top and right-hand edges

struct SoundSign {
    float secondsLeft = 0.0f;
    bool muted = false;
};
SoundSign sign;

} // namespace

// A second call while the sign shows restarts the time instead of adding to it.
void showSoundSign(bool muted) {
    sign.secondsLeft = SIGN_SECONDS;
    sign.muted = muted;
}

void hideSoundSign() {
    sign = {};
}

void drawSoundSign(const DisplayProfile& profile) {
    if (sign.secondsLeft <= 0.0f) {
        return;
    }
    const platform::SpriteRect& rect = sign.muted ? offRect : onRect;
    const glm::vec2 scale(profile.spriteScale.x, profile.spriteScale.y);
    const float width = static_cast<float>(profile.screenWidth);
    // Both edges use the width's fraction, so the two gaps are equal in pixels.
    const float margin = MARGIN * width;
    const glm::vec2 at(width - margin - static_cast<float>(rect.right - rect.left) * scale.x,
                       margin);
    // Opaque until the last 0.4 seconds, then linear: 0.2 seconds left gives 0.5 and an alpha of
    // 128.
    const float shown = sign.secondsLeft < FADE_SECONDS ? sign.secondsLeft / FADE_SECONDS : 1.0f;
    const uint32_t alpha = static_cast<uint32_t>(shown * 255.0f + 0.5f);
    platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_SOUND], &rect, &scale,
                         nullptr, 0.0f, &at, (alpha << 24) | 0x00FFFFFFu);
}

void stepSoundSign(float frameFactor) {
    if (sign.secondsLeft <= 0.0f) {
        return;
    }
    sign.secondsLeft -= frameFactor;
    // Stops at zero so that soundSignSeconds does not report a negative time.
    if (sign.secondsLeft < 0.0f) {
        sign.secondsLeft = 0.0f;
    }
}

float soundSignSeconds() {
    return sign.secondsLeft;
}
