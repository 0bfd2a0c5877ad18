/*
 * Turns scripted input into SDL events and drives one run of the program through frame hooks. The
 * GameRun constructor gives the run a folder, environment and clock; run() installs the hooks,
 * calls runGame and takes the hooks away again. After each launcher picture or game frame a hook
 * hands the script a new LauncherFrame or Frame, and what the script pushes waits in SDL's queue
 * until the program takes its events. The hooks are static and find their GameRun through the
 * context pointer. Directory, environment, clock and drawing switch belong to the whole process,
 * so two GameRun objects must not overlap.
 */
#include "tests/game_harness.h"

#include <SDL.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <utility>

#include "app/shell.h"
#include "devices/window_devices.h"
#include "fx/particle_effects.h"
#include "launcher/launcher.h"
#include "launcher/launcher_controls.h"
#include "launcher/launcher_paint.h"
#include "platform/gl/device.h"
#include "platform/gl/device_state.h"
#include "platform/os/dialog_canvas.h"
#include "platform/os/settings_store.h"

namespace {

// SDL events name their window by id, so the id is looked up anew for each event. Without a window
// the result is 0, an id SDL gives to no window.
uint32_t mainWindowId() {
    SDL_Window* window = platform::sdlWindow(gameWindow());
    return window ? SDL_GetWindowID(window) : 0;
}

// The braces zero every field not set here. SDL_PushEvent copies the event, so the local may end
// with the function.
void pushWindowEvent(uint8_t kind) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.windowID = mainWindowId();
    SDL_PushEvent(&event);
}

// The keycode in keysym.sym stays 0, so the receiver has to go by the scancode. A pushed event
// does not change what SDL_GetKeyboardState reports either.
void pushKey(uint32_t type, int scancode, int modifiers) {
    SDL_Event event{};
    event.type = type;
    event.key.windowID = mainWindowId();
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    event.key.keysym.mod = static_cast<uint16_t>(modifiers);
    SDL_PushEvent(&event);
}

// Position and click count stay 0: the event tells which button went which way, not where.
void pushButton(uint32_t type, int button) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = mainWindowId();
    event.button.button = static_cast<uint8_t>(button);
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

// A launcher left open this many times without an answer is closed, so that no test hangs.
constexpr int maxLauncherFrames = 600;

uint32_t launcherWindowId() {
    SDL_Window* window = platform::sdlWindow(launcherWindow());
    return window ? SDL_GetWindowID(window) : 0;
}

// A launcher pixel's place in the window, as the pointer's events carry it: the launcher's picture
// fills the client area, LAUNCHER_CLIENT_WIDTH x LAUNCHER_CLIENT_HEIGHT times its scale.
void launcherPointOf(int& x, int& y) {
    SDL_Window* window = platform::sdlWindow(launcherWindow());
    int points = 0, pointsHigh = 0, pixels = 0, pixelsHigh = 0;
    // With no launcher window the coordinates stay as they were given.
    if (!window) {
        return;
    }
    SDL_GetWindowSize(window, &points, &pointsHigh);
    SDL_GetWindowSizeInPixels(window, &pixels, &pixelsHigh);
    // The whole scale comes from the width alone: a window twice LAUNCHER_CLIENT_WIDTH wide gives
    // 2, and one narrower than the picture is held at 1.
    const int scale = std::max(1, pixels / LAUNCHER_CLIENT_WIDTH);
    if (pixels > 0 && pixelsHigh > 0) {
        // Launcher pixel 10 at scale 2 covers window pixels 20 and 21, and 10 * 2 + 1 takes 21.
        // With two pixels to a point that becomes point 10. The multiplication has to come first,
        // since points / pixels alone would be cut to 0 there.
        x = (x * scale + scale / 2) * points / pixels;
        y = (y * scale + scale / 2) * pointsHigh / pixelsHigh;
    }
}

// Takes launcher pixels and converts its own copies, so a caller must not convert them beforehand
// or the scale would count twice.
void pushLauncherButton(uint32_t type, int x, int y, int button) {
    launcherPointOf(x, y);
    SDL_Event event{};
    event.type = type;
    event.button.windowID = launcherWindowId();
    event.button.button = static_cast<uint8_t>(button);
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void pushLauncherKey(uint32_t type, int scancode, int modifiers) {
    SDL_Event event{};
    event.type = type;
    event.key.windowID = launcherWindowId();
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    event.key.keysym.mod = static_cast<uint16_t>(modifiers);
    SDL_PushEvent(&event);
}

} // namespace

void LauncherFrame::moveMouse(int x, int y) {
    launcherPointOf(x, y);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = launcherWindowId();
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}
void LauncherFrame::buttonDown(int x, int y, int sdlButton) {
    pushLauncherButton(SDL_MOUSEBUTTONDOWN, x, y, sdlButton);
}
void LauncherFrame::buttonUp(int x, int y, int sdlButton) {
    pushLauncherButton(SDL_MOUSEBUTTONUP, x, y, sdlButton);
}
// The motion is queued first, so that the pointer is already on the spot when the press arrives.
// Each of the three calls gets the unconverted position and converts it once.
void LauncherFrame::click(int x, int y) {
    moveMouse(x, y);
    buttonDown(x, y);
    buttonUp(x, y);
}
// Clicks at the middle, cut to a whole pixel: x 10 and width 21 give 10 + 10 = 20. An id for which
// launcherControl gives null queues nothing and reports nothing.
void LauncherFrame::press(int32_t controlId) {
    const LauncherControl* control = launcherControl(controlId);
    if (control) {
        click(control->x + control->width / 2, control->y + control->height / 2);
    }
}
void LauncherFrame::keyDown(int sdlScancode, int modifiers) {
    pushLauncherKey(SDL_KEYDOWN, sdlScancode, modifiers);
}
void LauncherFrame::keyUp(int sdlScancode) {
    pushLauncherKey(SDL_KEYUP, sdlScancode, 0);
}
void LauncherFrame::closeWindow() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = launcherWindowId();
    SDL_PushEvent(&event);
}
std::vector<uint32_t> LauncherFrame::pixels(int& width, int& height) const {
    std::vector<uint32_t> result;
    platform::readBackWindow(launcherWindow(), result, width, height);
    return result;
}

void Frame::keyDown(int sdlScancode, int modifiers) {
    pushKey(SDL_KEYDOWN, sdlScancode, modifiers);
}
void Frame::keyUp(int sdlScancode) {
    pushKey(SDL_KEYUP, sdlScancode, 0);
}

// Fills in the relative motion alone. Unlike LauncherFrame::moveMouse, the arguments are a
// distance and need no conversion.
void Frame::moveMouse(int dx, int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = mainWindowId();
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    SDL_PushEvent(&event);
}

void Frame::turnWheel(int notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = mainWindowId();
    event.wheel.y = notches;
    SDL_PushEvent(&event);
}

void Frame::buttonDown(int sdlButton) {
    pushButton(SDL_MOUSEBUTTONDOWN, sdlButton);
}
void Frame::buttonUp(int sdlButton) {
    pushButton(SDL_MOUSEBUTTONUP, sdlButton);
}
void Frame::closeWindow() {
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
}
void Frame::focusGained() {
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
}
void Frame::focusLost() {
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
}
void Frame::minimise() {
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
}

std::vector<uint32_t> Frame::pixels(int& width, int& height) const {
    // drawn_ tells whether this frame was drawn, framesDrawn() whether drawing is on now. The
    // second lets a script call drawNext(), draw something itself and read it back within the same
    // frame.
    if (!drawn_ && !framesDrawn()) {
        // A frame that was not drawn has no pixels to compare: the script has to ask for them.
        std::fprintf(stderr,
                     "Frame %d was not drawn: call GameRun::drawEveryFrame() before the "
                     "run or Frame::drawNext() on the frame before\n",
                     number);
        // Two undrawn frames could compare as equal, so the process ends here instead of returning
        // a picture.
        std::abort();
    }
    std::vector<uint32_t> result;
    platform::readBackFrame(device, result, width, height);
    return result;
}

void Frame::size(int& width, int& height) const {
    width = device ? device->width : 0;
    height = device ? device->height : 0;
}

// onFrame sets the switch back to the run's own choice before it calls the script, so this lasts
// for one frame unless the script asks again.
void Frame::drawNext() {
    setFramesDrawn(true);
}

GameRun::GameRun() {
    char pattern[] = "/tmp/lumenspire-run-XXXXXX";
    // mkdtemp writes the folder's name over the Xs, so the pattern has to be a writable array.
    folder_ = mkdtemp(pattern);
    char current[PATH_MAX];
    if (getcwd(current, sizeof current)) {
        previousDirectory_ = current;
    }
    std::filesystem::create_directories(configFolder());
    setenv("XDG_CONFIG_HOME", configFolder().c_str(), 1);
    // The run's best scores are its own, and so is the day its games end on.
    setenv("XDG_DATA_HOME", dataFolder().c_str(), 1);
    clock_.year = 2026;
    clock_.month = 12;
    clock_.day = 19;
    if (chdir(folder_.c_str()) != 0) {
        folder_.clear();
    }
    setFrameSeconds(1.0 / 60.0);
    // The clock and the list of boxes are lent by address, and the setters go on changing clock_
    // afterwards. The object must therefore stay where it is until the destructor passes null.
    platform::installTestClock(&clock_);
    platform::recordMessageBoxes(&boxes_);
    platform::setFramePacing(false);
}

// Takes back what reaches into this object before its members go, and turns drawing on again for
// whatever the process does next.
GameRun::~GameRun() {
    setFramesDrawn(true);
    platform::installTestClock(nullptr);
    platform::recordMessageBoxes(nullptr);
    setFrameHooks({});
    if (!previousDirectory_.empty() && chdir(previousDirectory_.c_str()) != 0) {
        // Nothing sensible is left to do; the folder is removed all the same.
    }
    // With an error_code remove_all reports a failed removal instead of throwing, which in a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void GameRun::storeSettings(int32_t size, int32_t colors, int32_t filtering, int32_t colourMarks) {
    const platform::StoredValue values[] = {{"LS_SIZE", size},
                                            {"LS_COLORS", colors},
                                            {"LS_FILTERING", filtering},
                                            {"LS_MARKS", colourMarks}};
    // The marks stand last in the table so that a count of 3 leaves out just them: -1 writes three
    // values, 0 or 1 writes four.
    platform::writeStoredValues(values, colourMarks < 0 ? 3 : 4);
}

void GameRun::setLauncherScript(std::function<void(LauncherFrame&)> script) {
    launcherScript_ = std::move(script);
}

void GameRun::onLauncherFrame(void* context) {
    GameRun& run = *static_cast<GameRun*>(context);
    LauncherFrame frame;
    frame.number = ++run.launcherFrames_;
    if (frame.number > maxLauncherFrames) {
        // The close is queued once, at picture 601. Later pictures return without calling the
        // script while the launcher takes the event.
        if (frame.number == maxLauncherFrames + 1) {
            frame.closeWindow();
        }
        return;
    }
    if (run.launcherScript_) {
        run.launcherScript_(frame);
    } else if (frame.number == 1) {
        frame.press(CONTROL_START);
    }
}

void GameRun::setFrameSeconds(double seconds) {
    // The frame clock reads the counter once per frame.
    clock_.frequency = 1000000;
    // The clock counts microseconds: 1 / 60 s is 16666.67, cut to 16666 ticks a read.
    clock_.stepPerRead = static_cast<int64_t>(seconds * 1000000.0);
    // A step of 0 would leave the clock standing still, so the shortest frame is one microsecond.
    if (clock_.stepPerRead < 1) {
        clock_.stepPerRead = 1;
    }
}

void GameRun::onFrame(void* context) {
    GameRun& run = *static_cast<GameRun*>(context);
    ++run.framesRendered_;
    Frame frame;
    frame.number = run.framesRendered_;
    // Has to be read before the next line, which already sets the switch for the coming frame.
    frame.drawn_ = framesDrawn();
    setFramesDrawn(run.drawEveryFrame_);
    // With a limit of 2000 the script sees frames 1 to 2000 and frame 2001 asks for the close.
    // closeRequested_ keeps further frames from asking again.
    if (run.framesRendered_ > run.maxFrames_) {
        if (!run.closeRequested_) {
            frame.closeWindow();
            run.closeRequested_ = true;
        }
        return;
    }
    (*run.script_)(frame);
}

int GameRun::run(const std::function<void(Frame&)>& script, int maxFrames) {
    // Only the address is kept, so the function must live until run returns; a lambda written in
    // the call does.
    script_ = &script;
    maxFrames_ = maxFrames;
    framesRendered_ = 0;
    closeRequested_ = false;
    launcherFrames_ = 0;
    // The first frame is rendered before onFrame has ever run, so the switch is set here as well.
    setFramesDrawn(drawEveryFrame_);
    setFrameHooks({&GameRun::onLauncherFrame, &GameRun::onFrame, this});
    // The demo's messages are gathered in an unnamed temporary file and read back after the run.
    // If it cannot be made, demoMessages_ ends up empty.
    std::FILE* messages = std::tmpfile();
    demo_.messages = messages;
    int code = runGame(demo_, start_);
    demo_.messages = nullptr;
    setFrameHooks({});
    demoMessages_.clear();
    if (messages) {
        std::rewind(messages);
        // c is an int, so that a byte 0xFF is not taken for EOF.
        for (int c = std::fgetc(messages); c != EOF; c = std::fgetc(messages)) {
            demoMessages_ += static_cast<char>(c);
        }
        std::fclose(messages);
    }
    return code;
}
