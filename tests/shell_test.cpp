/*
 * Runs the game inside a test harness and checks how it starts, reacts to input and ends: exit
 * status, frames rendered, message boxes, log file, and what remains of window, device and
 * graphics. A typical test makes a GameRun, arranges a fault, setting or replacement source, then
 * hands run() a callback that acts on chosen frame numbers. Window, device, screens and random
 * generator are reached through globals, so callbacks copy live values into locals and the checks
 * follow once run() has returned. Other tests call enterGameplay() directly, push SDL events
 * through the platform's event loop, or redraw frames and compare the game's bytes.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/shell.h"
#include "audio/audio.h"
#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "errors/error_log.h"
#include "errors/exit_status.h"
#include "fx/particle_effects.h"
#include "gameplay/gameplay.h"
#include "graphics/graphics_resources.h"
#include "hud/sound_sign.h"
#include "launcher/launcher_controls.h"
#include "menu/menu.h"
#include "platform/gl/device_state.h"
#include "platform/os/events.h"
#include "platform/os/faults.h"
#include "platform/os/random.h"
#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle/tower.h"
#include "puzzle/undo.h"
#include "render/tower_renderer.h"
#include "results/results_screen.h"
#include "tests/game_harness.h"
#include "tests/gameplay_script.h"
#include "tests/gfx_fixture.h"
#include "tests/test_kind.h"
#include "tests/whole_game.h"

TEST_KIND("Shell", TEST_PROGRAM);
TEST_KIND("EnterGameplay", TEST_PROGRAM);

namespace {

// Looks in the run's own folder, so the answer concerns the log of this GameRun and not one lying
// elsewhere.
bool logFileExists(const GameRun& run) {
    return std::filesystem::exists(run.folder() + "/" + errorLogName());
}

// Uses EXPECT rather than ASSERT, so one call reports every texture and buffer still set instead
// of stopping at the first. It reads the global graphics() record, so it belongs after run() has
// returned.
void expectNoGraphicsLeft() {
    for (int id = 0; id < TEXTURE_COUNT; ++id) {
        EXPECT_EQ(graphics().textures[id], nullptr) << "texture " << id;
    }
    EXPECT_EQ(graphics().spriteBatch, nullptr);
    EXPECT_EQ(graphics().towerVB, nullptr);
    EXPECT_EQ(graphics().backgroundMystVB, nullptr);
    EXPECT_EQ(graphics().particleVB, nullptr);
}

} // namespace

TEST(Shell, RunsFramesAndEndsWhenTheWindowIsClosed) {
    GameRun run;
    // This reading needs templates that nothing in the process has built yet. Together with the
    // check inside the callback it shows that the change from zero happens during the run's start.
    EXPECT_EQ(cubeTemplates()[8][0].vertices[0].diffuse, 0u);
    int code = run.run([](Frame& frame) {
        // The start built the coloured cube templates with the graphics: the red top face
        // starts tinted.
        EXPECT_EQ(cubeTemplates()[8][0].vertices[0].diffuse, 0xBF975959u);
        if (frame.number == 5) {
            frame.closeWindow();
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(run.framesRendered(), 5); // the close is taken before the next frame
    EXPECT_TRUE(run.messageBoxes().empty());
    EXPECT_FALSE(logFileExists(run));
    // Both pointers are set while frames run, as other callbacks here read device->format, so null
    // at this point means that shut-down cleared them.
    EXPECT_EQ(gameWindow(), nullptr);
    EXPECT_EQ(device, nullptr);
}

TEST(Shell, AltF4ClosesTheWindow) {
    GameRun run;
    int code = run.run([](Frame& frame) {
        if (frame.number == 3) {
            // The modifier travels with the F4 press itself; no separate Alt press is sent. The
            // press goes in during frame 3 and the count stays at 3, so the close is taken before
            // a fourth frame is drawn.
            frame.keyDown(SDL_SCANCODE_F4, KMOD_LALT);
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(run.framesRendered(), 3);
    EXPECT_TRUE(run.messageBoxes().empty());
}

TEST(Shell, EachFailingStartUpStepShowsItsMessageAndNoFrameIsDrawn) {
    // Pairs one injected fault with the exact text of the single message box it must lead to.
    struct Case {
        platform::FaultPoint fault;
        const char* message;
    };
    const Case cases[] = {
        {platform::FAULT_WINDOW_CREATE, "HWND - CreateWindowEx failed"},
        {platform::FAULT_GRAPHICS_OPEN, "DX - wrong DirectX library version ( < 8.1)"},
        {platform::FAULT_DEVICE_CREATE, "DX - no access to main dx driver"},
        {platform::FAULT_TEXTURE_CREATE, "DX_TXT - cannot initialize CRYSTAL texture"},
        {platform::FAULT_TEXTURE_32BIT, "DX_TXT - your card dont support 32bit textures, give me "
                                        "a sign maybe ill write 16 bit wersion too"},
        {platform::FAULT_SPRITE_BATCH_CREATE, "DX_SPR - cannot initialize MMSprBack"},
        {platform::FAULT_VERTEX_BUFFER_CREATE, "DX_VB - cannot create TowerVB"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message);
        // Clearing first leaves one fault in force per pass. Without it the faults of earlier
        // passes would add up, and a start-up step that fails sooner would show its own message
        // instead of the expected one.
        platform::clearFaults();
        platform::injectFault(test.fault);
        GameRun run;
        EXPECT_EQ(run.run([](Frame&) {}), 1); // a fatal error
        EXPECT_EQ(run.framesRendered(), 0);
        // An ASSERT, because the next check indexes the first box, which must not happen on an
        // empty list.
        ASSERT_EQ(run.messageBoxes().size(), 1u);
        EXPECT_EQ(run.messageBoxes()[0].text, test.message);
        EXPECT_FALSE(logFileExists(run));
        EXPECT_EQ(gameWindow(), nullptr);
        EXPECT_EQ(device, nullptr);
        expectNoGraphicsLeft();
    }
    platform::clearFaults();
}

// A replay opens no launcher, so the game window's first step is the one that starts the video.
TEST(Shell, AVideoSystemThatCannotStartEndsTheStartWithTheWindowClassMessage) {
    // Copied into a string before setenv() is called, since setenv() may change the storage that
    // getenv()'s pointer refers to. The test for null comes first because a std::string cannot be
    // built from a null pointer.
    const std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
    // SDL takes the name of its video backend from this variable, so a name it doesn't know makes
    // the video start fail. The last argument, 1, replaces a value that is already set.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    GameRun run;
    run.playFrom(LUMENSPIRE_SOURCE_DIR "/tests/demos/give-up.demo");
    testing::internal::CaptureStderr();
    const int code = run.run([](Frame&) {});
    // The capture is ended and the driver name put back before the first ASSERT. A failing ASSERT
    // returns from the test at once, and would otherwise leave standard error captured and later
    // tests without a usable video driver.
    const std::string errors = testing::internal::GetCapturedStderr();
    setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    EXPECT_EQ(code, 1); // a fatal error
    EXPECT_EQ(run.framesRendered(), 0);
    ASSERT_EQ(run.messageBoxes().size(), 1u);
    EXPECT_EQ(run.messageBoxes()[0].text, "HWND - RegisterClassEx failed");
    // The two outputs differ: the message box carries the bare message, while standard error adds
    // the reason in brackets.
    EXPECT_NE(errors.find("Fatal error: HWND - RegisterClassEx failed (no-such-driver not "
                          "available)"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(logFileExists(run));
}

TEST(Shell, FrameClockFailureUnwindsFromTheGraphicsResources) {
    // Pairs the expected message with a function that breaks one property of a fresh test clock.
    // The lambdas capture nothing, which is what lets them convert to plain function pointers.
    const struct {
        const char* message;
        void (*breakClock)(platform::TestClock&);
    } cases[] = {
        {"QPF - cannot initialize QueryPerformanceFrequency",
         [](platform::TestClock& c) { c.failFrequency = true; }},
        {"QPF - bad frequency", [](platform::TestClock& c) { c.frequency = 0; }},
        {"QPF - cannot initialize QueryPerformanceCounter",
         [](platform::TestClock& c) { c.failCounter = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        GameRun run;
        // A new clock for every pass, so the property broken in one case doesn't carry over into
        // the next.
        platform::TestClock failing;
        c.breakClock(failing);
        platform::installTestClock(&failing);
        EXPECT_EQ(run.run([](Frame&) {}), 1); // a fatal error
        EXPECT_EQ(run.framesRendered(), 0);
        ASSERT_EQ(run.messageBoxes().size(), 1u);
        EXPECT_EQ(run.messageBoxes()[0].text, c.message);
        // The same clean-up is expected as after a failed window or device step, although the
        // clock fails at a point where, by this test's name, the graphics resources already exist.
        EXPECT_EQ(gameWindow(), nullptr);
        EXPECT_EQ(device, nullptr);
        expectNoGraphicsLeft();
    }
}

TEST(Shell, ALeftoverLogFromAnEarlierRunIsShownAtTheEnd) {
    GameRun run;
    initErrorLog();
    // Written before the run starts, so the message shown at the end can't come from a failure of
    // the run itself. The run still ends with 0, and showing the message goes together with
    // removing the log file.
    logError("HWND - CreateWindowEx failed");
    int code = run.run([](Frame& frame) { frame.closeWindow(); });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(run.messageBoxes().size(), 1u);
    EXPECT_EQ(run.messageBoxes()[0].text, "HWND - CreateWindowEx failed");
    EXPECT_FALSE(logFileExists(run));
}

TEST(Shell, KeysAndMouseReachInputStateAfterTheFrame) {
    GameRun run;
    uint8_t pKey = 0;
    uint8_t leftKey = 0;
    float cursorBefore = 0;
    float cursorAfter = 0;
    uint8_t leftButton = 0;
    uint8_t rightButton = 0;
    int32_t wheel = 0;
    // The three values read last start at numbers their checks reject: 0xFF has the 0x80 bit set,
    // and -1 is not 0. If frame 4 were not reached, the test would fail instead of passing on
    // untouched variables.
    uint8_t pKeyReleased = 0xFF;
    int32_t motionAfter = -1;
    int32_t wheelAfter = -1;
    run.run([&](Frame& frame) {
        if (frame.number == 2) {
            // Taken before the mouse moves, so the later check measures the distance travelled and
            // doesn't depend on where the cursor starts.
            cursorBefore = currentRun().inputState.cursorX;
            frame.keyDown(SDL_SCANCODE_P);
            frame.keyDown(SDL_SCANCODE_LEFT);
            frame.moveMouse(25, 10);
            frame.buttonDown(SDL_BUTTON_LEFT);
            frame.buttonDown(SDL_BUTTON_RIGHT);
            frame.turnWheel(2);
        }
        if (frame.number == 3) {
            // What was sent during frame 2 is read here, one frame later, because the callback
            // sees the input state as it was polled for its own frame.
            pKey = currentRun().inputState.keys[KEY_P];
            leftKey = currentRun().inputState.keys[KEY_LEFT];
            cursorAfter = currentRun().inputState.cursorX;
            leftButton = currentRun().inputState.mouse.buttons[0];
            rightButton = currentRun().inputState.mouse.buttons[1];
            wheel = currentRun().inputState.mouse.wheel;
            // LEFT is left held; the release of P is what frame 4 looks at.
            frame.keyUp(SDL_SCANCODE_P);
        }
        if (frame.number == 4) {
            // Counts are relative to the previous poll; a released key reads up.
            pKeyReleased = currentRun().inputState.keys[KEY_P];
            motionAfter = currentRun().inputState.mouse.dx;
            wheelAfter = currentRun().inputState.mouse.wheel;
            frame.closeWindow();
        }
    });
    // The 0x80 bit marks a key as down. Masking it keeps the check independent of the other bits
    // in the byte.
    EXPECT_EQ(pKey & 0x80, 0x80);
    EXPECT_EQ(leftKey & 0x80, 0x80);
    EXPECT_NE(leftButton, 0);
    EXPECT_NE(rightButton, 0);
    // A wheel notch counts as 120 in the input state, so the two notches of frame 2 read as 2 *
    // 120 = 240.
    EXPECT_EQ(wheel, 240);
    // The cursor follows the mouse one to one here: a move of 25 shifts cursorX by 25, with a
    // small allowance for float rounding.
    EXPECT_NEAR(cursorAfter - cursorBefore, 25.0f, 0.01f);
    EXPECT_EQ(pKeyReleased & 0x80, 0);
    EXPECT_EQ(motionAfter, 0);
    EXPECT_EQ(wheelAfter, 0);
}

// From SDL's own events to the rules: an arrow key turns the tower, the pointer's motion brings
// the cursor onto a cube of the face now in front, the wand charges there and the held button
// clicks it.
TEST(Shell, AKeyAndAClickGoFromSdlEventsToTheRules) {
    GameRun game;
    Play play;
    CrystalColor colourBefore = 0;
    int32_t spiritBefore = 0;
    play.then(untilInPlay()).then(keyDown(SDL_SCANCODE_LEFT));
    // LEFT stays down until the turn is seen to have begun, then is released so that it doesn't
    // start another. The next step waits for TURN_NONE, since the new front side is settled once
    // the turn is over.
    play.then(untilTrue([] { return gameplayScreen().turnState == TURN_LEFT; }))
        .then(keyUp(SDL_SCANCODE_LEFT));
    play.then(untilTrue([] { return gameplayScreen().turnState == TURN_NONE; })).then(act([] {
        EXPECT_EQ(frontSide(), 1);
    })); // LEFT brings the right face to the front
    // Aims at the same cell, [10][9], that the checks read. Colour and spirit are noted before the
    // click so that the result is compared as a change, whatever the tower's starting colours are.
    play.then(aimAt(10, 9)).then(act([&] {
        colourBefore = currentRun().game.tower.grid[10][9].colour;
        spiritBefore = gameCounters().spirit;
    }));
    // The click has to wait for the aim to start counting frames.
    play.then(untilTrue([] { return currentRun().game.aim.frame > 0; }));
    play.then(clickAimed()).then(act([&] {
        // One click takes 2 from the cube's colour and 1 from the spirit. A second click slipping
        // in would take 4 and 2, and both checks would fail.
        EXPECT_EQ(currentRun().game.tower.grid[10][9].colour, colourBefore - 2);
        EXPECT_EQ(gameCounters().spirit, spiritBefore - 1);
    }));
    play.run(game, 600);
    // A script that gets stuck on a wait leaves later steps, and the checks inside them,
    // unexecuted. This check turns that into a failure, and the step count tells where it stopped.
    EXPECT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
}

TEST(Shell, AStateOutsideTheTableDrawsNothingButKeepsTheLoopRunning) {
    GameRun run;
    int frames = 0;
    run.run([&](Frame& frame) {
        if (frame.number == 1) {
            // The value is set once, in frame 1, and must still be there after the run: the loop
            // neither replaces an unknown state nor ends because of it.
            setScreenState(12345);
        }
        if (frame.number == 10) {
            frames = frame.number;
            frame.closeWindow();
        }
    });
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(currentRun().GameState, 12345);
}

TEST(Shell, QuitStateEndsTheLoopWithThePassThatFindsIt) {
    GameRun run;
    int code = run.run([](Frame& frame) {
        if (frame.number == 2) {
            // Unlike a close, a quit state doesn't stop the loop before the next pass. Set during
            // frame 2, it is found by pass 3, which still counts as rendered, hence 3 frames.
            setScreenState(STATE_QUIT);
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(run.framesRendered(), 3);
}

// The status given is the run's: nothing on the way out reads it back from anywhere else.
TEST(Shell, ARunEndedWithAStatusEndsWithThatStatusAfterThePass) {
    GameRun run;
    int code = run.run([](Frame& frame) {
        if (frame.number == 4) {
            // The pass that calls endRun() is completed and counted, and no further one begins:
            // called in frame 4, it gives 4 frames.
            endRun(EXIT_STATUS_DEMO_CUT_SHORT);
            endRun(EXIT_STATUS_OK); // the first status given stands
        }
    });
    EXPECT_EQ(code, EXIT_STATUS_DEMO_CUT_SHORT);
    EXPECT_EQ(run.framesRendered(), 4);
    EXPECT_TRUE(run.messageBoxes().empty());
    EXPECT_EQ(gameWindow(), nullptr);
}

TEST(EnterGameplay, ANewGameResetsTheMenuAndArmsTheFirstTower) {
    MenuScreen menu;
    // Each field starts at a value different from the one checked afterwards, so a field that
    // enterGameplay() left alone would show up.
    menu.menuReady = true;
    menu.menuChoice = CHOICE_NEW_GAME;
    menu.menuWordsShown = true;
    menu.menuLeaving = true;
    setMenuScene(menu);
    // Static storage keeps this large object off the stack. It also outlives the test body, so the
    // progress fields that matter are set explicitly rather than relied on to be fresh.
    static Game game;
    game.progress.inGame = 0;
    game.progress.firstTower = false;
    GameplayScreen scene;
    scene.towerReady = true;
    setGameplayScene(scene);
    EXPECT_EQ(enterGameplay(STATE_NEW_GAME, game), STATE_PLAYING);
    // Results are read through menuScreen() and gameplayScreen(), the installed scenes, and not
    // from the local objects that were handed over.
    EXPECT_FALSE(menuScreen().menuReady);
    EXPECT_EQ(menuScreen().menuChoice, CHOICE_NONE);
    EXPECT_FALSE(menuScreen().menuWordsShown);
    EXPECT_FALSE(menuScreen().menuLeaving);
    EXPECT_EQ(game.progress.inGame, 1);
    EXPECT_TRUE(game.progress.firstTower);
    EXPECT_FALSE(gameplayScreen().towerReady);
}

// The counterpart of a new game: towerReady is cleared in the same way, but firstTower stays false
// and the menu keeps its ready flag. The starting values are chosen so that running the new-game
// reset by mistake would change them.
TEST(EnterGameplay, TheNextTowerOnlyAsksForATowerStart) {
    static Game game;
    game.progress.inGame = 1;
    game.progress.firstTower = false;
    GameplayScreen scene;
    scene.towerReady = true;
    setGameplayScene(scene);
    MenuScreen menu;
    menu.menuReady = true;
    setMenuScene(menu);
    EXPECT_EQ(enterGameplay(STATE_NEXT_TOWER, game), STATE_PLAYING);
    EXPECT_FALSE(gameplayScreen().towerReady);
    EXPECT_FALSE(game.progress.firstTower);
    EXPECT_TRUE(menuScreen().menuReady);
}
TEST(Shell, AnUnselectedProfileFailsTheDisplayModeChange) {
    GameRun run;
    // The first number picks the screen size. Sizes 0 to 2 start the game at 640x480, 800x600 and
    // 1024x768, as another test here shows, so 3 lies just past the usable range.
    run.storeSettings(3, 0, 0);
    int code = run.run([](Frame&) {});
    EXPECT_EQ(code, 1); // a fatal error
    EXPECT_EQ(run.framesRendered(), 0);
    ASSERT_EQ(run.messageBoxes().size(), 1u);
    EXPECT_EQ(run.messageBoxes()[0].text, "HWND - ChangeDisplaySettings failed");
    EXPECT_FALSE(logFileExists(run));
}

TEST(Shell, WhileTheGameRunsThePointerIsHiddenAndTheScreenSaverOff) {
    GameRun run;
    // Both start at true, the opposite of what is expected, so a callback that isn't reached can't
    // make the test pass.
    bool pointerShown = true;
    bool screenSaver = true;
    run.run([&](Frame& frame) {
        if (frame.number == 2) {
            // SDL_QUERY reports the pointer's state without changing it. Both values have to be
            // read while frames run, as the state after the run is not what is being tested.
            pointerShown = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
            screenSaver = SDL_IsScreenSaverEnabled() == SDL_TRUE;
            frame.closeWindow();
        }
    });
    EXPECT_FALSE(pointerShown);
    EXPECT_FALSE(screenSaver);
}

namespace {

// Every event pending now, as the event loop gives them.
std::vector<platform::Event> pendingEvents() {
    // Reading takes the events off the queue. A call whose result is dropped therefore serves to
    // empty it, which the tests below use before pushing their own events.
    std::vector<platform::Event> events;
    platform::Event event;
    while (platform::nextEvent(event)) {
        events.push_back(event);
    }
    return events;
}

} // namespace

TEST(Events, TheCloseBoxAltF4AndTheDesktopsRequestCloseAndNothingElseDoes) {
    HeadlessScreen screen(0);
    ASSERT_TRUE(screen.ready());
    // Window events carry the id of the window they belong to, so the made-up events are given
    // that of the game's own window.
    const uint32_t window = SDL_GetWindowID(platform::sdlWindow(gameWindow()));
    const auto windowEvent = [window](uint8_t kind) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        event.window.windowID = window;
        return event;
    };
    const auto key = [window](SDL_Scancode scancode, uint16_t modifiers) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = window;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = modifiers;
        return event;
    };
    // SDL's usual signal handling turns SIGINT and SIGTERM into this event, which is why the case
    // is labelled as a signal.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window;
    const struct {
        const char* label;
        SDL_Event event;
        bool closes;
    } cases[] = {
        {"close box", windowEvent(SDL_WINDOWEVENT_CLOSE), true},
        {"a terminate or interrupt signal", quit, true},
        {"left Alt+F4", key(SDL_SCANCODE_F4, KMOD_LALT), true},
        {"right Alt+F4", key(SDL_SCANCODE_F4, KMOD_RALT), true},
        {"F4", key(SDL_SCANCODE_F4, 0), false},
        {"Ctrl+F4", key(SDL_SCANCODE_F4, KMOD_LCTRL), false},
        {"Escape", key(SDL_SCANCODE_ESCAPE, 0), false},
        {"focus lost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), false},
        {"resized", windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), false},
        {"pointer moved", motion, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        pendingEvents(); // what the window's creation queued
        // SDL_PushEvent() takes a pointer to a non-const event, and the table is const, so a copy
        // is pushed. Its result is 1 when the event was queued, 0 when a filter dropped it and
        // negative on an error.
        SDL_Event event = c.event;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        const std::vector<platform::Event> events = pendingEvents();
        // Events that don't close the game must still come out, one for one. An empty result here
        // would make the comparison below read past the end of the vector.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind == platform::EVENT_CLOSE, c.closes);
    }
}

TEST(Events, KeysButtonsAndMotionComeOutAsTheGamesOwnValues) {
    HeadlessScreen screen(0);
    ASSERT_TRUE(screen.ready());
    const uint32_t window = SDL_GetWindowID(platform::sdlWindow(gameWindow()));
    pendingEvents();
    SDL_Event key{};
    key.type = SDL_KEYUP;
    key.key.windowID = window;
    key.key.keysym.scancode = SDL_SCANCODE_P;
    key.key.keysym.mod = KMOD_RSHIFT;
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = window;
    button.button.button = SDL_BUTTON_X2;
    button.button.x = 120;
    button.button.y = 45;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window;
    motion.motion.x = 30;
    motion.motion.y = 40;
    // The relative motion deliberately disagrees with the positions: going from the button's x of
    // 120 to 30 would be -90, yet dx must come out as -5. So dx and dy are taken from the event
    // and not worked out from earlier positions.
    motion.motion.xrel = -5;
    motion.motion.yrel = 9;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = window;
    wheel.wheel.y = -2;
    // The queue keeps its order, so events[0] to events[3] below are the key, button, motion and
    // wheel in turn.
    for (SDL_Event* event : {&key, &button, &motion, &wheel}) {
        ASSERT_EQ(SDL_PushEvent(event), 1);
    }
    const std::vector<platform::Event> events = pendingEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, platform::EVENT_KEY_UP);
    EXPECT_EQ(events[0].key, KEY_P);
    EXPECT_EQ(events[0].modifiers, platform::KEY_MODIFIER_RSHIFT);
    EXPECT_EQ(events[1].kind, platform::EVENT_BUTTON_DOWN);
    EXPECT_EQ(events[1].button, platform::MOUSE_FORWARD);
    EXPECT_EQ(events[1].x, 120);
    EXPECT_EQ(events[1].y, 45);
    EXPECT_EQ(events[2].kind, platform::EVENT_POINTER_MOVED);
    EXPECT_EQ(events[2].x, 30);
    EXPECT_EQ(events[2].y, 40);
    EXPECT_EQ(events[2].dx, -5);
    EXPECT_EQ(events[2].dy, 9);
    EXPECT_EQ(events[3].kind, platform::EVENT_WHEEL);
    // At this level the wheel is still counted in notches, with its sign; the scaling to 120 per
    // notch shows up later, in the input state.
    EXPECT_EQ(events[3].wheel, -2);
}

TEST(Shell, TheSevenParticleSystemsLiveFromStartUpToShutDown) {
    GameRun run;
    int counts[7] = {};
    run.run([&](Frame& frame) {
        // The order must match the expected counts below: five bursts of 10, then the menu motes
        // with 98 and the tower sparkles with 30.
        ParticleSystem* const systems[7] = {
            particleEffects().burstLeft,    particleEffects().burstRight,
            particleEffects().burstCentre,  particleEffects().burstAbove,
            particleEffects().burstBelow,   particleEffects().menuMotes,
            particleEffects().towerSparkles};
        for (int i = 0; i < 7; ++i) {
            // A missing system is recorded as -1, so it can be told from one that exists but holds
            // no particles.
            counts[i] = systems[i] ? systems[i]->count() : -1;
        }
        frame.closeWindow();
    });
    const int expected[7] = {10, 10, 10, 10, 10, 98, 30};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(counts[i], expected[i]) << "system " << i;
    }
    for (ParticleSystem* system :
         {particleEffects().burstLeft, particleEffects().burstRight, particleEffects().burstCentre,
          particleEffects().burstAbove, particleEffects().burstBelow, particleEffects().menuMotes,
          particleEffects().towerSparkles}) {
        // The pointers are fetched again after the run, so this checks that shut-down cleared the
        // shared record.
        EXPECT_EQ(system, nullptr);
    }
}

TEST(Shell, TheGameStartsAtTheStoredSizeAndDepth) {
    // Maps a stored size and colour choice to the window and device they must produce: size 1 with
    // colours 1, for example, gives 800x600 in R8G8B8.
    const struct {
        int32_t size;
        int32_t colours;
        int width, height;
        platform::PixelFormat format;
    } cases[] = {
        {0, 0, 640, 480, platform::FORMAT_R5G6B5},
        {1, 1, 800, 600, platform::FORMAT_R8G8B8},
        {2, 2, 1024, 768, platform::FORMAT_X8R8G8B8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " colours " << c.colours);
        GameRun run;
        run.storeSettings(c.size, c.colours, 0);
        int width = 0;
        int height = 0;
        platform::PixelFormat format = platform::FORMAT_UNKNOWN;
        EXPECT_EQ(run.run([&](Frame& frame) {
            frame.size(width, height);
            // Read inside the callback because the device pointer is null again once run() has
            // returned.
            format = device->format;
            frame.closeWindow();
        }),
                  0);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(format, c.format);
        EXPECT_TRUE(run.messageBoxes().empty());
    }
}

namespace {

// The built-in pictures, with HELP cut short as a damaged program file would carry it.
platform::ResourceData truncatedHelp(int32_t id) {
    platform::ResourceData data = platform::findResource(platform::RESOURCE_PICTURE, id);
    if (id == 171) {
        // Just the length is halved; the data pointer still refers to the intact picture. The
        // reader therefore meets a valid beginning and runs out of bytes partway.
        data.size /= 2;
    }
    return data;
}

} // namespace

TEST(Shell, ADamagedPictureEndsTheStartWithItsTextureMessage) {
    GameRun run;
    setPictureSource(truncatedHelp);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.run([](Frame&) {}), 1); // a fatal error
    const std::string errors = testing::internal::GetCapturedStderr();
    // Done before the ASSERT further down, which would return from the test when it fails and
    // leave the shortened picture in use for later tests.
    setPictureSource(nullptr);
    // Standard error says what the picture reader found wrong, after the message.
    EXPECT_NE(errors.find("Fatal error: DX_TXT - cannot initialize HELP texture (Error reading"),
              std::string::npos)
        << errors;
    EXPECT_EQ(run.framesRendered(), 0);
    ASSERT_EQ(run.messageBoxes().size(), 1u);
    EXPECT_EQ(run.messageBoxes()[0].text, "DX_TXT - cannot initialize HELP texture");
    EXPECT_FALSE(logFileExists(run));
    expectNoGraphicsLeft();
}

TEST(Shell, AMissingPictureSaysWhichOnStandardError) {
    GameRun run;
    setPictureSource([](int32_t id) {
        // Picture 171 yields an empty ResourceData, while other ids go through the normal lookup,
        // so the failure can be pinned to this one picture.
        return id == 171 ? platform::ResourceData{}
                         : platform::findResource(platform::RESOURCE_PICTURE, id);
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.run([](Frame&) {}), 1); // a fatal error
    const std::string errors = testing::internal::GetCapturedStderr();
    setPictureSource(nullptr);
    // Compares the whole of standard error, not a part of it, so any extra line written during the
    // failed start makes this fail as well.
    EXPECT_EQ(errors, "Fatal error: DX_TXT - cannot initialize HELP texture (picture 171 is not "
                      "built into the program)\n");
}

TEST(Shell, LosingAFocusTheWindowNeverHadLosesNoDevice) {
    GameRun run;
    bool hadFocus = true;
    run.run([&](Frame& frame) {
        if (frame.number == 1) {
            // Some displays focus the window as soon as it is shown. The situation under test
            // doesn't arise there, so this reading decides whether the test is skipped after the
            // run.
            hadFocus = (SDL_GetWindowFlags(platform::sdlWindow(gameWindow())) &
                        SDL_WINDOW_INPUT_FOCUS) != 0;
        }
        if (frame.number == 2) {
            frame.focusLost();
        }
        if (frame.number == 8) {
            frame.closeWindow();
        }
    });
    if (hadFocus) {
        GTEST_SKIP() << "this display gives the window the focus as it is shown";
    }
    // The focus event goes in at frame 2 and the close at frame 8, so eight or more rendered
    // frames show that drawing carried on after the event.
    EXPECT_GE(run.framesRendered(), 8);
    EXPECT_TRUE(run.messageBoxes().empty());
}

TEST(Shell, SixteenBitColourFallsBackTo555AndWithoutEitherFindsNoDriver) {
    // Lists which 16-bit formats are made unavailable, and the outcome. Without 565 alone the
    // device opens in X1R5G5B5; without both there is no device and the run ends with 1.
    const struct {
        bool no565;
        bool no555;
        platform::PixelFormat format; // of the device; unknown when there is none
        const char* message;          // "" when the game starts
    } cases[] = {
        {false, false, platform::FORMAT_R5G6B5, ""},
        {true, false, platform::FORMAT_X1R5G5B5, ""},
        {true, true, platform::FORMAT_UNKNOWN, "DX - no access to main dx driver"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "no 565: " << c.no565 << ", no 555: " << c.no555);
        // The last case needs two faults together, so faults are cleared at the start of a pass
        // and not between the two injections.
        platform::clearFaults();
        if (c.no565) {
            platform::injectFault(platform::FAULT_NO_R5G6B5);
        }
        if (c.no555) {
            platform::injectFault(platform::FAULT_NO_X1R5G5B5);
        }
        GameRun run;
        run.storeSettings(0, 0, 0);
        platform::PixelFormat format = platform::FORMAT_UNKNOWN;
        EXPECT_EQ(run.run([&](Frame& frame) {
            format = device->format;
            frame.closeWindow();
        }),
                  c.message[0] ? 1 : 0); // 1: a fatal error
        // When the start fails the callback doesn't run, so the format keeps its initial
        // FORMAT_UNKNOWN, which is what the table expects for that case.
        EXPECT_EQ(format, c.format);
        if (c.message[0]) {
            ASSERT_EQ(run.messageBoxes().size(), 1u);
            EXPECT_EQ(run.messageBoxes()[0].text, c.message);
        } else {
            EXPECT_TRUE(run.messageBoxes().empty());
        }
    }
    platform::clearFaults();
}

TEST(Shell, TheRandomGeneratorIsSeededFromTheMillisecondClockAtStartUp) {
    // The first frame (the menu's set-up) draws numbers of its own, so the run's next numbers
    // are found further along the sequence of the seed.
    constexpr int SEARCHED = 100000;
    for (uint32_t milliseconds : {1u, 123456u}) {
        SCOPED_TRACE(milliseconds);
        platform::seedRandom(milliseconds);
        // The four extra entries keep the search inside the vector: the last offset tried, 99999,
        // compares entries 99999 to 100002 of 100004.
        std::vector<int> expected(SEARCHED + 4);
        for (int& value : expected) {
            value = platform::nextRandom();
        }
        // Moves the generator off the sequence just recorded. Without this, a run that didn't seed
        // at all would simply carry on with numbers from the old seed.
        platform::seedRandom(99); // whatever came before the run
        GameRun run;
        run.setMilliseconds(milliseconds);
        int got[4] = {};
        run.run([&](Frame& frame) {
            // Four numbers in a row are taken, and must be found in a row, because a single value
            // could easily turn up somewhere in the sequence by chance.
            for (int& value : got) {
                value = platform::nextRandom();
            }
            frame.closeWindow();
        });
        bool found = false;
        for (int offset = 0; offset < SEARCHED && !found; ++offset) {
            found = std::equal(got, got + 4, expected.begin() + offset);
        }
        EXPECT_TRUE(found) << got[0] << " " << got[1] << " " << got[2] << " " << got[3];
    }
}

TEST(Shell, ATerminateSignalEndsTheGameAsTheCloseBoxDoes) {
    GameRun run;
    int code = run.run([](Frame& frame) {
        if (frame.number == 3) {
            // Has to be raised while the run is going on, when SDL's handler is in place to turn
            // it into a quit event. Under the default action SIGTERM would end the test program
            // itself.
            std::raise(SIGTERM);
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(run.framesRendered(), 3);
    EXPECT_TRUE(run.messageBoxes().empty());
    EXPECT_FALSE(logFileExists(run));
    EXPECT_EQ(gameWindow(), nullptr);
}

TEST(Shell, AFolderWhereTheLogCannotBeWrittenStillGetsTheMessage) {
    GameRun run;
    run.storeSettings(3, 2, 0);
    // A folder in the log's place: no one, not even the superuser, can write the log there.
    const std::filesystem::path log = run.folder() + "/" + errorLogName();
    std::filesystem::create_directory(log);
    EXPECT_EQ(run.run([](Frame&) {}), 1); // a fatal error
    ASSERT_EQ(run.messageBoxes().size(), 1u);
    EXPECT_EQ(run.messageBoxes()[0].text, "HWND - ChangeDisplaySettings failed");
    // The folder must survive the run: failing to write the log, and the clean-up at the end, may
    // not remove or replace it.
    EXPECT_TRUE(std::filesystem::is_directory(log));
}

namespace {

// Everything the frames of a run are decided from, byte for byte: the screens, the run with its
// game, the tower build, the particles, the sound asked for, the random generator and the frame's
// time. Kept as a hash of the bytes: the towers alone are most of a megabyte.
class GameBytes {
  public:
    GameBytes() {
        add(menuScreen());
        add(gameplayScreen());
        add(resultsScreen());
        add(currentRun());
        add(towerBuild());
        add(particleFrame());
        const ParticleEffects& effects = particleEffects();
        // The systems are reached through pointers, so the particles themselves are hashed here;
        // hashing the record of pointers would cover just the addresses. A system that doesn't
        // exist is passed over.
        for (const ParticleSystem* system :
             {effects.burstLeft, effects.burstRight, effects.burstCentre, effects.burstAbove,
              effects.burstBelow, effects.menuMotes, effects.towerSparkles}) {
            if (system) {
                addBytes(system->elements(), sizeof(Particle) * system->count());
            }
        }
        add(audioState());
        add(platform::currentRandomState());
        add(soundSignSeconds());
        add(frameTime());
    }
    bool operator==(const GameBytes& other) const { return hash_ == other.hash_; }

  private:
    // Takes the object's raw bytes, so a pointer inside it counts as an address and what it points
    // to isn't covered. State held behind a pointer needs its own addBytes() call, as the
    // particles have.
    template <typename T> void add(const T& value) { addBytes(&value, sizeof value); }
    void addBytes(const void* first, size_t size) {
        const std::string_view bytes(static_cast<const char*>(first), size);
        // The multiplication comes before the xor, and unsigned overflow simply wraps. Since the
        // earlier hash is multiplied each time, the order of the parts matters, which is why both
        // snapshots are built by the same constructor. std::hash values can be compared within one
        // program run but are not meant to be stored.
        hash_ = hash_ * 1099511628211u ^ std::hash<std::string_view>{}(bytes);
    }
    size_t hash_ = 14695981039346656037u;
};

} // namespace

// A screen's draw step only reads: the whole game, each of its frames drawn once more (with the
// colour marks and without), leaves every byte of the run as the frame left it.
TEST(Shell, DrawingAFrameAgainChangesNothingOfTheGame) {
    LevelFile level;
    std::string error;
    ASSERT_TRUE(loadLevelOne(level, error)) << error;
    int drawn[3] = {};
    int changed = 0;
    WholeGame whole;
    whole.sizeControl = CONTROL_SIZE_640;
    whole.at = [](GameMoment, Frame*, LauncherFrame*) {};
    whole.everyFrame = [&](Frame&) {
        const int32_t state = currentRun().GameState;
        // Any state other than menu and playing gets 2 at first; the check that follows returns
        // for those that aren't the results screen, before the number is used.
        const int screen = state == STATE_MENU ? 0 : state == STATE_PLAYING ? 1 : 2;
        if (state != STATE_MENU && state != STATE_PLAYING && state != STATE_RESULTS) {
            return;
        }
        const GameBytes before;
        // Both passes, without marks and with them, fall between one pair of snapshots, so a frame
        // adds at most 1 to the changed count.
        for (int32_t marks : {0, 1}) {
            const FrameView plain = frameView();
            // A copy of the current view with the marks alone replaced, so the extra drawing uses
            // the same input, frame factor, profile and filtering as the frame itself.
            const FrameView view{plain.inputState, plain.frameFactor, plain.displayProfile,
                                 plain.filtering, marks};
            beginFrame();
            if (screen == 0) {
                drawMenu(menuScreen(), view);
            } else if (screen == 1) {
                drawGameplay(gameplayScreen(), currentRun().game, view);
            } else {
                drawResults(resultsScreen(), view);
            }
            endFrame();
        }
        ++drawn[screen];
        // The second snapshot is built here, after both extra drawings; a differing hash adds 1.
        changed += !(GameBytes() == before);
    };
    GameRun run;
    bool finished = false;
    EXPECT_EQ(playWholeGame(run, whole, level, finished), 0);
    ASSERT_TRUE(finished);
    // Lower limits for the three screens. If a screen were hardly drawn, zero changes would prove
    // little about its draw step.
    EXPECT_GT(drawn[0], 100);
    EXPECT_GT(drawn[1], 1000);
    EXPECT_GT(drawn[2], 30);
    EXPECT_EQ(changed, 0) << "of " << drawn[0] + drawn[1] + drawn[2] << " frames";
}
