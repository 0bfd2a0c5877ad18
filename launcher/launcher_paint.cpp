#include "launcher/launcher_paint.h"

namespace {

constexpr uint32_t HIGHLIGHT = 0xFFFFFFFFu;
constexpr uint32_t SHADOW = 0xFF808080u;
constexpr uint32_t DARK_SHADOW = 0xFF404040u;
constexpr uint32_t FRAME = 0xFF000000u;

// The canvas as the launcher's own pixels see it: each a square of scale x scale.
struct Pen {
    platform::Canvas& canvas;
    platform::DialogFont* font;
    int scale;
};

void fill(const Pen& pen, int x, int y, int width, int height, uint32_t colour) {
    platform::fillRect(pen.canvas, x * pen.scale, y * pen.scale, width * pen.scale,
                       height * pen.scale, colour);
}

void horizontal(const Pen& pen, int x, int y, int length, uint32_t colour) {
    fill(pen, x, y, length, 1, colour);
}

void vertical(const Pen& pen, int x, int y, int length, uint32_t colour) {
    fill(pen, x, y, 1, length, colour);
}

// One-pixel lines along the top and left edges of a rectangle in one colour, along the bottom and
// right edges in another.
void edge(const Pen& pen, int x, int y, int width, int height, uint32_t topLeft,
          uint32_t bottomRight) {
    horizontal(pen, x, y, width - 1, topLeft);
    vertical(pen, x, y, height - 1, topLeft);
    horizontal(pen, x, y + height - 1, width, bottomRight);
    vertical(pen, x + width - 1, y, height, bottomRight);
}

void raised(const Pen& pen, const LauncherControl& c) {
    fill(pen, c.x, c.y, c.width, c.height, LAUNCHER_FACE);
    edge(pen, c.x, c.y, c.width, c.height, HIGHLIGHT, DARK_SHADOW);
    edge(pen, c.x + 1, c.y + 1, c.width - 2, c.height - 2, LAUNCHER_FACE, SHADOW);
}

// A button held down: a dark outline and a flat shadow inside it.
void held(const Pen& pen, const LauncherControl& c) {
    fill(pen, c.x, c.y, c.width, c.height, LAUNCHER_FACE);
    edge(pen, c.x, c.y, c.width, c.height, FRAME, FRAME);
    edge(pen, c.x + 1, c.y + 1, c.width - 2, c.height - 2, SHADOW, SHADOW);
}

// A toggle that stays in: sunken, its face sunk into shadow, so that the chosen one of a group
// stands out at a glance from the raised ones beside it.
void checked(const Pen& pen, const LauncherControl& c) {
    fill(pen, c.x, c.y, c.width, c.height, SHADOW);
    edge(pen, c.x, c.y, c.width, c.height, SHADOW, HIGHLIGHT);
    edge(pen, c.x + 1, c.y + 1, c.width - 2, c.height - 2, DARK_SHADOW, LAUNCHER_FACE);
}

// Every other pixel of the frame's edge, as focus is marked in a classic dialog.
void dottedFrame(const Pen& pen, const FocusFrame& f) {
    for (int x = f.x; x < f.x + f.width; ++x) {
        if ((x - f.x) % 2 == 0) {
            fill(pen, x, f.y, 1, 1, FRAME);
            fill(pen, x, f.y + f.height - 1, 1, 1, FRAME);
        }
    }
    for (int y = f.y; y < f.y + f.height; ++y) {
        if ((y - f.y) % 2 == 0) {
            fill(pen, f.x, y, 1, 1, FRAME);
            fill(pen, f.x + f.width - 1, y, 1, 1, FRAME);
        }
    }
}

// An etched frame whose top edge runs through the middle of the text line.
void groupFrame(const Pen& pen, const LauncherControl& c) {
    const int top = c.y + launcherLineHeight(pen.font, pen.scale) / 2;
    const int height = c.y + c.height - top;
    edge(pen, c.x + 1, top + 1, c.width - 1, height - 1, HIGHLIGHT, HIGHLIGHT);
    edge(pen, c.x, top, c.width - 1, height - 1, SHADOW, SHADOW);
}

// Text is placed in the canvas's own pixels, since the face opened at the scaled size measures
// its lines in them.
void text(const Pen& pen, int x, int y, const char* line) {
    platform::drawText(pen.canvas, pen.font, x, y, line, LAUNCHER_TEXT);
}

// The text of a group box breaks its frame: it sits on the face.
void groupText(const Pen& pen, const LauncherControl& c) {
    const int x = (c.x + 8) * pen.scale;
    const int y = c.y * pen.scale;
    platform::fillRect(pen.canvas, x, y, platform::textWidth(pen.font, c.text),
                       platform::textHeight(pen.font), LAUNCHER_FACE);
    text(pen, x, y, c.text);
}

void pushButton(const Pen& pen, const LauncherControl& c, bool pressed) {
    if (pressed) {
        held(pen, c);
    } else {
        raised(pen, c);
    }
    // The text moves with the face when it is pushed in.
    const int shift = pressed ? pen.scale : 0;
    const int x =
        c.x * pen.scale + (c.width * pen.scale - platform::textWidth(pen.font, c.text)) / 2;
    const int y = c.y * pen.scale + (c.height * pen.scale - platform::textHeight(pen.font)) / 2;
    text(pen, x + shift, y + shift, c.text);
}

bool isChecked(const LauncherLook& look, int32_t id) {
    const int group = radioGroupOf(id);
    return group >= 0 && look.checked[group] == id;
}

} // namespace

int launcherLineHeight(platform::DialogFont* font, int scale) {
    return scale > 0 ? (platform::textHeight(font) + scale / 2) / scale : 0;
}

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
                         const platform::Picture& banner, const LauncherLook& look, int scale) {
    const Pen pen{canvas, font, scale < 1 ? 1 : scale};
    platform::resizeCanvas(canvas, LAUNCHER_CLIENT_WIDTH * pen.scale,
                           LAUNCHER_CLIENT_HEIGHT * pen.scale);
    platform::fillRect(canvas, 0, 0, canvas.width, canvas.height, LAUNCHER_FACE);
    // Frames first, so that where two meet, a group's text still breaks the other's line.
    for (const LauncherControl& control : launcherControls) {
        if (control.kind == CONTROL_GROUP_BOX) {
            groupFrame(pen, control);
        }
    }
    for (const LauncherControl& control : launcherControls) {
        switch (control.kind) {
        case CONTROL_GROUP_BOX:
            groupText(pen, control);
            break;
        case CONTROL_RADIO:
            if (look.held == control.id) {
                held(pen, control);
            } else if (isChecked(look, control.id)) {
                checked(pen, control);
            } else {
                raised(pen, control);
            }
            break;
        case CONTROL_PUSH_BUTTON:
            pushButton(pen, control, look.held == control.id);
            break;
        }
    }
    for (const LauncherText& line : launcherTexts) {
        const int x = launcherTextX(line, platform::textWidth(font, line.text), pen.scale);
        text(pen, x, line.y * pen.scale, line.text);
    }
    platform::copyPicture(canvas, LAUNCHER_BANNER_X * pen.scale, LAUNCHER_BANNER_Y * pen.scale,
                          banner, pen.scale);
    if (const LauncherControl* focused = launcherControl(look.focused)) {
        dottedFrame(pen, focusFrameOf(*focused));
    }
}
