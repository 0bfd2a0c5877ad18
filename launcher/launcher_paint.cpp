#include "launcher/launcher_paint.h"

namespace {

constexpr uint32_t HIGHLIGHT = 0xFFFFFFFFu;
constexpr uint32_t SHADOW = 0xFF808080u;
constexpr uint32_t DARK_SHADOW = 0xFF404040u;
constexpr uint32_t FRAME = 0xFF000000u;

void horizontal(platform::Canvas& canvas, int x, int y, int length, uint32_t colour) {
    platform::fillRect(canvas, x, y, length, 1, colour);
}

void vertical(platform::Canvas& canvas, int x, int y, int length, uint32_t colour) {
    platform::fillRect(canvas, x, y, 1, length, colour);
}

// One-pixel lines along the top and left edges of a rectangle in one colour, along the bottom and
// right edges in another.
void edge(platform::Canvas& canvas, int x, int y, int width, int height, uint32_t topLeft,
          uint32_t bottomRight) {
    horizontal(canvas, x, y, width - 1, topLeft);
    vertical(canvas, x, y, height - 1, topLeft);
    horizontal(canvas, x, y + height - 1, width, bottomRight);
    vertical(canvas, x + width - 1, y, height, bottomRight);
}

void raised(platform::Canvas& canvas, const LauncherControl& c) {
    platform::fillRect(canvas, c.x, c.y, c.width, c.height, LAUNCHER_FACE);
    edge(canvas, c.x, c.y, c.width, c.height, HIGHLIGHT, DARK_SHADOW);
    edge(canvas, c.x + 1, c.y + 1, c.width - 2, c.height - 2, LAUNCHER_FACE, SHADOW);
}

// A button held down: a dark outline and a flat shadow inside it.
void held(platform::Canvas& canvas, const LauncherControl& c) {
    platform::fillRect(canvas, c.x, c.y, c.width, c.height, LAUNCHER_FACE);
    edge(canvas, c.x, c.y, c.width, c.height, FRAME, FRAME);
    edge(canvas, c.x + 1, c.y + 1, c.width - 2, c.height - 2, SHADOW, SHADOW);
}

// A toggle that stays in: sunken, its face sunk into shadow, so that the chosen one of a group
// stands out at a glance from the raised ones beside it.
void checked(platform::Canvas& canvas, const LauncherControl& c) {
    platform::fillRect(canvas, c.x, c.y, c.width, c.height, SHADOW);
    edge(canvas, c.x, c.y, c.width, c.height, SHADOW, HIGHLIGHT);
    edge(canvas, c.x + 1, c.y + 1, c.width - 2, c.height - 2, DARK_SHADOW, LAUNCHER_FACE);
}

// Every other pixel of the frame's edge, as focus is marked in a classic dialog.
void dottedFrame(platform::Canvas& canvas, const FocusFrame& f) {
    for (int x = f.x; x < f.x + f.width; ++x) {
        if ((x - f.x) % 2 == 0) {
            platform::fillRect(canvas, x, f.y, 1, 1, FRAME);
            platform::fillRect(canvas, x, f.y + f.height - 1, 1, 1, FRAME);
        }
    }
    for (int y = f.y; y < f.y + f.height; ++y) {
        if ((y - f.y) % 2 == 0) {
            platform::fillRect(canvas, f.x, y, 1, 1, FRAME);
            platform::fillRect(canvas, f.x + f.width - 1, y, 1, 1, FRAME);
        }
    }
}

// An etched frame whose top edge runs through the middle of the text line.
void groupFrame(platform::Canvas& canvas, platform::DialogFont* font, const LauncherControl& c) {
    const int top = c.y + platform::textHeight(font) / 2;
    const int height = c.y + c.height - top;
    edge(canvas, c.x + 1, top + 1, c.width - 1, height - 1, HIGHLIGHT, HIGHLIGHT);
    edge(canvas, c.x, top, c.width - 1, height - 1, SHADOW, SHADOW);
}

// The text of a group box breaks its frame: it sits on the face.
void groupText(platform::Canvas& canvas, platform::DialogFont* font, const LauncherControl& c) {
    const int lineHeight = platform::textHeight(font);
    const int textX = c.x + 8;
    platform::fillRect(canvas, textX, c.y, platform::textWidth(font, c.text), lineHeight,
                       LAUNCHER_FACE);
    platform::drawText(canvas, font, textX, c.y, c.text, LAUNCHER_TEXT);
}

void pushButton(platform::Canvas& canvas, platform::DialogFont* font, const LauncherControl& c,
                bool pressed) {
    if (pressed) {
        held(canvas, c);
    } else {
        raised(canvas, c);
    }
    // The text moves with the face when it is pushed in.
    const int shift = pressed ? 1 : 0;
    const int x = c.x + (c.width - platform::textWidth(font, c.text)) / 2 + shift;
    const int y = c.y + (c.height - platform::textHeight(font)) / 2 + shift;
    platform::drawText(canvas, font, x, y, c.text, LAUNCHER_TEXT);
}

bool isChecked(const LauncherLook& look, int32_t id) {
    const int group = radioGroupOf(id);
    return group >= 0 && look.checked[group] == id;
}

} // namespace

bool controlShowsPressed(const LauncherLook& look, int32_t id) {
    return look.held == id || isChecked(look, id);
}

FocusFrame focusFrameOf(const LauncherControl& c) {
    if (c.kind == CONTROL_RADIO) {
        return {c.x - 2, c.y - 2, c.width + 4, c.height + 4};
    }
    return {c.x + 3, c.y + 3, c.width - 6, c.height - 6};
}

void paintLauncherCanvas(platform::Canvas& canvas, platform::DialogFont* font,
                         const platform::Picture& banner, const LauncherLook& look) {
    platform::resizeCanvas(canvas, LAUNCHER_CLIENT_WIDTH, LAUNCHER_CLIENT_HEIGHT);
    platform::fillRect(canvas, 0, 0, canvas.width, canvas.height, LAUNCHER_FACE);
    // Frames first, so that where two meet, a group's text still breaks the other's line.
    for (const LauncherControl& control : launcherControls) {
        if (control.kind == CONTROL_GROUP_BOX) {
            groupFrame(canvas, font, control);
        }
    }
    for (const LauncherControl& control : launcherControls) {
        switch (control.kind) {
        case CONTROL_GROUP_BOX:
            groupText(canvas, font, control);
            break;
        case CONTROL_RADIO:
            if (look.held == control.id) {
                held(canvas, control);
            } else if (isChecked(look, control.id)) {
                checked(canvas, control);
            } else {
                raised(canvas, control);
            }
            break;
        case CONTROL_PUSH_BUTTON:
            pushButton(canvas, font, control, look.held == control.id);
            break;
        }
    }
    for (const LauncherText& text : launcherTexts) {
        const int x = launcherTextX(text, platform::textWidth(font, text.text));
        platform::drawText(canvas, font, x, text.y, text.text, LAUNCHER_TEXT);
    }
    platform::copyPicture(canvas, LAUNCHER_BANNER_X, LAUNCHER_BANNER_Y, banner);
    if (const LauncherControl* focused = launcherControl(look.focused)) {
        dottedFrame(canvas, focusFrameOf(*focused));
    }
}
