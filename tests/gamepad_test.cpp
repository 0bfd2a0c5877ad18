/*
 * Checks how a game pad's state becomes the game's input, first by calling the conversion
 * functions and then by playing the running program with a virtual SDL joystick. The direct tests
 * hand button and stick values to stepPadChord, stickPush and addPadInput and look at what comes
 * out. The others queue steps in a Play before the run starts; the steps are carried out in order
 * as frames are rendered, while a VirtualPad sets buttons and axes that SDL passes on at its next
 * pump. Steps hold locals by reference, so pad, counters and captured values must outlive the run.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "devices/gamepad_input.h"
#include "platform/os/gamepad.h"
#include "tests/allocation_count.h"
#include "tests/child_process.h"
#include "tests/gameplay_script.h"
#include "tests/recorded_ending.h"
#include "tests/run_command.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"
#include "tests/virtual_display.h"

TEST_KIND("Gamepad", TEST_PROGRAM);

namespace {

using platform::PadState;

// --- Start, Back and the pair of them ------------------------------------------------------

// One read of the two buttons: "S" Start down, "B" Back down, "SB" both, "-" neither; and what
// that read gives: "P", "H", "E" (ESC) or "-".
struct ChordCase {
    // reads[i] and gives[i] belong to the same read, so the two lists of a case have to be equally
    // long.
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> gives;
};

// A single button acts when let go, because until then the other one may still join it. Take "S",
// "SB", "S", "-": Start alone gives nothing yet, Back joining gives ESC, Start left behind gives
// nothing, and its release gives no pause, since the chord has used that press up. A button that
// joins again while the other stays down gives a second ESC.
TEST(GamepadChord, StartAndBackActOnReleaseAloneAndAsEscapeTogether) {
    const ChordCase cases[] = {
        {"start alone pauses when let go", {"S", "S", "-", "-"}, {"-", "-", "P", "-"}},
        {"back alone helps when let go", {"B", "-"}, {"-", "H"}},
        {"a tap between two reads", {"-", "S", "-"}, {"-", "-", "P"}},
        {"both at once are ESC while held", {"SB", "SB", "-"}, {"E", "E", "-"}},
        {"back joins start: ESC, nothing on release", {"S", "SB", "S", "-"}, {"-", "E", "-", "-"}},
        {"start joins back and leaves first", {"B", "SB", "B", "-"}, {"-", "E", "-", "-"}},
        {"a second start under a held back",
         {"B", "SB", "B", "SB", "-"},
         {"-", "E", "-", "E", "-"}},
        {"one after the other act apart", {"S", "-", "B", "-"}, {"-", "P", "-", "H"}},
        {"start again after a chord pauses", {"SB", "-", "S", "-"}, {"E", "-", "-", "P"}},
    };
    for (const ChordCase& c : cases) {
        // The loop below indexes gives by the length of reads, so a mismatch has to stop the test
        // here.
        ASSERT_EQ(c.reads.size(), c.gives.size()) << c.name;
        PadChord chord;
        std::string gave;
        std::string wanted;
        for (size_t i = 0; i < c.reads.size(); ++i) {
            const bool start = c.reads[i].find('S') != std::string::npos;
            const bool back = c.reads[i].find('B') != std::string::npos;
            const PadChordStep step = stepPadChord(chord, start, back);
            // The state between two reads travels through step.next. Without handing it on, each
            // read would look like the first and no release could be noticed.
            chord = step.next;
            std::string read;
            read += step.pause ? "P" : "";
            read += step.help ? "H" : "";
            read += step.escape ? "E" : "";
            // The answers are joined into one string, "- - P - " for the first case, so that a
            // failure shows the whole sequence and not just the read that differs.
            gave += (read.empty() ? "-" : read) + " ";
            wanted += c.gives[i] + " ";
        }
        EXPECT_EQ(gave, wanted) << c.name;
    }
}

// --- The pad as mouse counts, buttons and keys ----------------------------------------------

DisplayProfile profileOfWidth(int32_t width, int32_t height) {
    DisplayProfile profile;
    profile.screenWidth = width;
    profile.screenHeight = height;
    return profile;
}

// The cursor's travel over one second of frames, counts turned into pixels as moveCursor does.
float pixelsInOneSecond(const PadState& pad, float fps, const DisplayProfile& profile) {
    // One carry goes through all the frames, while the InputState is new each time, because
    // addPadInput adds to the dx it finds.
    PadCarry carry;
    float travelled = 0.0f;
    const int frames = static_cast<int>(fps);
    for (int i = 0; i < frames; ++i) {
        InputState input;
        addPadInput(input, pad, carry, 1.0f / fps, fps, profile);
        // The factor comes to about 1, so a count is worth one pixel. A screen 640 wide needs 640
        // / 60, about 10.67 counts a frame; cut to 10 each time they would end at 600, far outside
        // the 1.5 pixels the test allows. What a frame rounds off therefore has to reach a later
        // one.
        travelled += fps * (1.0f / fps) * static_cast<float>(input.mouse.dx);
    }
    return travelled;
}

TEST(GamepadInput, AFullPushCrossesTheScreenInASecondAtAnyFrameRate) {
    PadState stick;
    stick.stickX = 32767;
    PadState pad;
    // The d-pad counts as a full push here because pixelsInOneSecond leaves out addPadInput's last
    // argument. With that argument true it gives keys instead, as the button cases further down
    // expect.
    pad.buttons[platform::PAD_RIGHT] = 0x80;
    for (const float fps : {30.0f, 60.0f, 144.0f}) {
        for (const int32_t width : {640, 1024}) {
            const DisplayProfile profile = profileOfWidth(width, width * 3 / 4);
            EXPECT_NEAR(pixelsInOneSecond(stick, fps, profile), width, 1.5f) << fps;
            EXPECT_NEAR(pixelsInOneSecond(pad, fps, profile), width, 1.5f) << fps;
        }
    }
    PadState half;
    half.stickX = -16384;
    // -16384 is half the axis, which without a dead zone would make 400 of the 800 pixels in a
    // second. The travel has to stay below that, yet above 200.
    const float travelled = pixelsInOneSecond(half, 60.0f, profileOfWidth(800, 600));
    EXPECT_LT(travelled, -200.0f);
    EXPECT_GT(travelled, -400.0f); // beyond the dead zone the push grows with the stick
}

// The dead zone goes by the stick's distance from the middle, not by each axis alone. (5000, 5000)
// is about 7071 away and (-6000, 3000) about 6708, and both must rest, while 9000 must move. The
// edge is thus expected somewhere between 7071 and 9000.
TEST(GamepadInput, TheDeadZoneHoldsTheCursorAndIsRound) {
    EXPECT_EQ(stickPush(0, 0), 0.0f);
    EXPECT_EQ(stickPush(6000, 0), 0.0f);
    EXPECT_EQ(stickPush(-6000, 3000), 0.0f);
    EXPECT_EQ(stickPush(5000, 5000), 0.0f);
    EXPECT_GT(stickPush(9000, 0), 0.0f);
    EXPECT_FLOAT_EQ(stickPush(32767, 0), 1.0f);
    // The axis reaches one step further on the negative side. -32768 / 32767 is about -1.00003,
    // more than EXPECT_FLOAT_EQ lets pass, so the push has to end at exactly full size.
    EXPECT_FLOAT_EQ(stickPush(-32768, 0), -1.0f);
    // Pushed almost straight down, the small sideways part stays small.
    EXPECT_LT(stickPush(2000, 32767), 0.07f);

    PadState resting;
    resting.stickX = 5000;
    resting.stickY = -5000;
    PadCarry carry;
    // Ten seconds of a stick that rests off its middle, with one carry throughout, so that even a
    // small leak would add up to a count. ASSERT stops at the first such frame instead of
    // reporting hundreds.
    for (int i = 0; i < 600; ++i) {
        InputState input;
        addPadInput(input, resting, carry, 1.0f / 60.0f, 60.0f, profileOfWidth(640, 480));
        ASSERT_EQ(input.mouse.dx, 0);
        ASSERT_EQ(input.mouse.dy, 0);
    }
}

// Each case holds down one button and looks at all 8 mouse buttons and all 256 keys, so a button
// that sets something besides its own is found too. A is tried both in and out of play, since it
// must click in either.
TEST(GamepadInput, EachButtonReadsAsTheMouseButtonOrKeyItStandsFor) {
    struct ButtonCase {
        platform::PadButton button;
        bool inPlay;     // the d-pad steps the aim
        int mouseButton; // -1: a key
        uint8_t key;
    };
    const ButtonCase cases[] = {
        {platform::PAD_A, false, 0, 0},
        {platform::PAD_B, false, 1, 0},
        {platform::PAD_LEFT_SHOULDER, false, -1, KEY_LEFT},
        {platform::PAD_RIGHT_SHOULDER, false, -1, KEY_RIGHT},
        {platform::PAD_A, true, 0, 0},
        {platform::PAD_UP, true, -1, KEY_W},
        {platform::PAD_LEFT, true, -1, KEY_A},
        {platform::PAD_DOWN, true, -1, KEY_S},
        {platform::PAD_RIGHT, true, -1, KEY_D},
    };
    for (const ButtonCase& c : cases) {
        PadState pad;
        pad.buttons[c.button] = 0x80;
        PadCarry carry;
        InputState input;
        addPadInput(input, pad, carry, 1.0f / 60.0f, 60.0f, profileOfWidth(640, 480), c.inPlay);
        for (int b = 0; b < 8; ++b) {
            // For a key case mouseButton is -1, which no b equals, so every mouse button has to
            // stay up.
            EXPECT_EQ(input.mouse.buttons[b], b == c.mouseButton ? 0x80 : 0) << int{c.button};
        }
        for (int k = 0; k < 256; ++k) {
            EXPECT_EQ(input.keys[k], c.mouseButton < 0 && k == c.key ? 0x80 : 0) << int{c.button};
        }
        EXPECT_EQ(input.mouse.dx, 0) << "in play the d-pad pushes no cursor";
        EXPECT_EQ(input.mouse.dy, 0);
    }
    // The keyboard's and the mouse's own state stays as polled.
    PadState none;
    PadCarry carry;
    // A pad at rest must add nothing and clear nothing: the values set before the call have to
    // come out unchanged.
    InputState input;
    input.keys[KEY_P] = 0x80;
    input.mouse.buttons[1] = 0x80;
    input.mouse.dx = 7;
    addPadInput(input, none, carry, 1.0f / 60.0f, 60.0f, profileOfWidth(640, 480));
    EXPECT_EQ(input.keys[KEY_P], 0x80);
    EXPECT_EQ(input.mouse.buttons[1], 0x80);
    EXPECT_EQ(input.mouse.dx, 7);
}

// The carry remembers from the first call that Start was down. A state with all buttons up would
// then read as a release and pause the game; interrupted says that the buttons went away without
// being let go.
TEST(GamepadInput, StartHeldWhenThePadGoesAwayGivesNoPause) {
    PadCarry carry;
    const DisplayProfile profile = profileOfWidth(640, 480);
    PadState start;
    start.buttons[platform::PAD_START] = 0x80;
    InputState input;
    addPadInput(input, start, carry, 1.0f / 60.0f, 60.0f, profile);
    PadState gone;
    gone.interrupted = true;
    InputState after;
    addPadInput(after, gone, carry, 1.0f / 60.0f, 60.0f, profile);
    EXPECT_EQ(after.keys[KEY_P], 0);
    // Without the interruption the same release pauses.
    addPadInput(input, start, carry, 1.0f / 60.0f, 60.0f, profile);
    InputState released;
    // The same carry goes on from the press in the call before, so this empty state counts as
    // Start's release.
    addPadInput(released, PadState{}, carry, 1.0f / 60.0f, 60.0f, profile);
    EXPECT_EQ(released.keys[KEY_P], 0x80);
}

// --- A pad in the running game: SDL's virtual joystick ---------------------------------------

// A pad as SDL's virtual joystick. Typed a game controller, it gets SDL's mapping in the
// controller's own order: button n is SDL_GameControllerButton n, axis n SDL_GameControllerAxis n.
// What is set here reaches the game as real pad events with the queue's next pump.
class VirtualPad {
  public:
    // Gives false, besides recording a test failure, when the pad could not be attached or opened,
    // so that a caller can stop there.
    bool plugIn() {
        // The offscreen video gives no window the keyboard's focus, and SDL holds a pad's events
        // back from a program none of whose windows has it (the end of the run clears the hint).
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        const int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        // Setting a virtual button takes an SDL_Joystick, so the test opens the device for itself.
        // SDL counts the opens of a device, and the game's own handle does not depend on this one.
        joystick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
        return joystick_ != nullptr;
    }
    // The run's end closes what is still plugged in.
    void unplug() {
        // Makes a second call, or one without a pad, do nothing.
        if (!joystick_) {
            return;
        }
        // The id has to be read before the close, after which the handle is no longer valid. SDL
        // detaches by device index, and indexes shift as joysticks come and go, so the device is
        // looked up by the instance id that stays with it.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                return;
            }
        }
        ADD_FAILURE() << "the virtual pad was not found to unplug";
    }
    void button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }
    // y grows downwards, as on SDL's own axis: (0, 32767) is the stick pulled straight down.
    void stick(int16_t x, int16_t y) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x);
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, y);
    }

  private:
    // Null while nothing is plugged in, which is what unplug() goes by.
    SDL_Joystick* joystick_ = nullptr;
};

// The step runs long after this function has returned, so the button and its direction are copied.
// The pad is held by reference and must outlive the run.
PlayStep padButton(VirtualPad& pad, SDL_GameControllerButton button, bool down) {
    return act([&pad, button, down] { pad.button(button, down); });
}

// Plugged in, and opened by the game with the events of the next frames.
void plugIn(Play& play, VirtualPad& pad) {
    // Waiting for a count of 1 keeps the next steps from pressing buttons before the game has a
    // pad to read. The ASSERT needs a function that returns void and leaves just the lambda.
    play.then(act([&pad] { ASSERT_TRUE(pad.plugIn()); })).then(untilTrue([] {
        return platform::openGamepadCount() == 1;
    }));
}

// Steers as a player would: the stick towards a title screen entry until the arrow is on it.
PlayStep steerToMenuEntry(VirtualPad& pad, int32_t choice) {
    // Returns false to be called again on the next frame and true once the arrow is on the entry.
    // The stick is centred first, or the arrow would drift on while the next steps press A.
    return [&pad, choice](Frame&) {
        const InputState& input = currentRun().inputState;
        if (menuEntryAtCursor() == choice) {
            pad.stick(0, 0);
            return true;
        }
        const auto towards = [](float from, float to) {
            // A part push, so that the arrow does not shoot past, and none within 0.01 of the
            // goal, so that it does not swing around it. From 0.50 towards 0.60 gives 12000,
            // towards 0.505 gives 0.
            return static_cast<int16_t>(to > from + 0.01f ? 12000 : to < from - 0.01f ? -12000 : 0);
        };
        float fx = 0.0f, fy = 0.0f;
        menuEntryMiddle(choice, fx, fy);
        pad.stick(towards(input.cursorFracX, fx), towards(input.cursorFracY, fy));
        return false;
    };
}

TEST(Gamepad, PluggedInDuringPlayTheStickAimsAndAClicksACube) {
    GameRun game;
    Play play;
    VirtualPad pad;
    float startX = 0.0f;
    int32_t spiritBefore = 0;
    play.then(untilInPlay());
    plugIn(play, pad);
    play.then(act([&] {
            startX = currentRun().inputState.cursorX;
            pad.stick(32767, 0);
        }))
        .then(frames(30)) // half a second at 60 frames a second
        .then(act([&] {
            const float travelled = currentRun().inputState.cursorX - startX;
            // A full push crosses the screen in a second, so 30 frames make half its width. The
            // tenth allowed is three frames of travel, which covers the time the input takes to
            // arrive.
            const float half = currentRun().displayProfile.screenWidth / 2.0f;
            EXPECT_NEAR(travelled, half, half / 10.0f);
            pad.stick(0, 0);
        }))
        .then(frames(3))
        .then(act([&] { startX = currentRun().inputState.cursorX; }))
        .then(frames(10))
        .then(act([&] { EXPECT_EQ(currentRun().inputState.cursorX, startX); }))
        .then(loadOneClickTower())
        .then(aimAt(3, 4))
        .then(act([&] {
            // Read in the same step as the press and just before it, so that the wait below
            // compares with the value the click has to lower.
            spiritBefore = gameCounters().spirit;
            pad.button(SDL_CONTROLLER_BUTTON_A, true);
        }))
        .then(untilTrue([&] { return gameCounters().spirit < spiritBefore; }))
        .then(padButton(pad, SDL_CONTROLLER_BUTTON_A, false))
        .then(act([&] {
            // A stayed down until the spirit fell and has been let go since; exactly one less
            // means that the hold counted as a single click.
            EXPECT_EQ(gameCounters().spirit, spiritBefore - 1);
            pad.unplug();
        }));
    EXPECT_EQ(play.run(game), 0);
    // The exit code alone does not tell whether the script got to its end: a wait that never comes
    // true leaves steps undone when the frame limit closes the window.
    EXPECT_TRUE(play.finished()) << play.stepsDone() << " of " << play.stepCount();
}

// Face 0 of a tower: columns of 2, 0, 5, 1, 10, 0, 3 and 1 cubes, and column 27 beside column 0
// as high as column 0; the target is an empty tower, far off.
PlayStep loadStackedTower() {
    // Row 0 is the top and row 9 the bottom. Column 4 reaches all the way up, column 2 begins at
    // row 5 and columns 0 and 27 at row 8, which the steps below count on.
    static const char* const rows[TOWER_ROWS] = {
        "0000400000000000000000000000", "0000400000000000000000000000",
        "0000400000000000000000000000", "0000400000000000000000000000",
        "0000400000000000000000000000", "0040400000000000000000000000",
        "0040400000000000000000000000", "0040404000000000000000000000",
        "4040404000000000000000000004", "4044404100000000000000000004"};
    static const char* const empty[TOWER_ROWS] = {};
    // The two tables are static, so the step can use them without a capture after this function
    // has returned.
    return act([] { loadTowerRows(rows, empty); });
}

// One press of a d-pad button, then a wait for the game to have read it; done once the cursor
// picks the cell.
void dpadOnto(Play& play, VirtualPad& pad, SDL_GameControllerButton button, int column, int row) {
    // Two frames are far fewer than the 36 after which a held d-pad repeats, so one press makes
    // one step. The frames after the release let the game see the button up; otherwise two presses
    // in a row would run together into one hold.
    play.then(padButton(pad, button, true))
        .then(frames(2))
        .then(padButton(pad, button, false))
        .then(frames(3))
        .then(act([column, row] {
            EXPECT_TRUE(cursorOnCell(column, row)) << "onto " << column << ", " << row;
        }));
}

// Walks the stacked tower with single presses first, then holds one direction and times the
// repeats. Each press starts from the cell the one before reached, so the order of the calls
// matters and one wrong step makes the following ones fail as well.
TEST(Gamepad, InPlayTheDpadStepsTheAimCubeByCubeAndRepeatsSlowlyWhileHeld) {
    GameRun game;
    Play play;
    VirtualPad pad;
    play.then(untilInPlay());
    plugIn(play, pad);
    play.then(loadStackedTower()).then(frames(2));
    // From the corner of the screen the first press brings the aim onto the nearest cube, the top
    // of column 4; the next press steps from there.
    dpadOnto(play, pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 4, 0);
    dpadOnto(play, pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 4, 0); // nothing on row 0 to the left
    for (int row = 1; row <= 5; ++row) {
        dpadOnto(play, pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 4, row);
    }
    // On row 5 column 3 is empty, its one cube being on row 9, so the aim has to jump over it to
    // column 2.
    dpadOnto(play, pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 2, 5); // over column 3, one cube high
    dpadOnto(play, pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 2, 5);   // the top of column 2
    for (int row = 6; row <= 9; ++row) {
        dpadOnto(play, pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 2, row);
    }
    // Column 1 is empty, so one press leads from column 2 to column 0. The second must stay there
    // although column 27, just round the corner, has a cube on the same row.
    dpadOnto(play, pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 9);
    dpadOnto(play, pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 9); // no way round the corner
    // Held, right steps at once, then after 0.6 s and every 0.4 s: over the gaps to column 7,
    // where it stays.
    std::vector<int> steppedAt;
    // Counts the frames since the button went down. lastColumn starts at 0 because the walk above
    // ended on column 0, so the first entry in steppedAt is the move to column 2.
    int heldFrames = 0;
    int lastColumn = 0;
    play.then(padButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true))
        .then([&](Frame&) {
            const int column = columnOfPlace(currentRun().game.keyAim.place, frontSide());
            if (column != lastColumn) {
                steppedAt.push_back(heldFrames);
                lastColumn = column;
            }
            return ++heldFrames >= 150; // two and a half seconds at 60 frames a second
        })
        .then(padButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false))
        .then(act([&] {
            EXPECT_TRUE(cursorOnCell(7, 9));
            // From column 0 along row 9 there are five cubes to reach, as columns 1 and 5 are
            // empty. The assertion also keeps the loop below inside wanted.
            ASSERT_EQ(steppedAt.size(), 5u) << "columns 2, 3, 4, 6 and 7";
            // 0.6 s is 36 frames and each 0.4 s another 24: 36, 60, 84, 108. The next repeat would
            // fall at 132, within the 150 frames held, so a step beyond column 7 would be noticed.
            const int wanted[] = {0, 36, 60, 84, 108}; // frames after the first step
            for (size_t i = 1; i < steppedAt.size(); ++i) {
                // Measured from the first step, so the frames the press took to arrive drop out.
                // One frame either way is left for rounding.
                EXPECT_NEAR(steppedAt[i] - steppedAt[0], wanted[i], 1) << i;
            }
            EXPECT_EQ(currentRun().inputState.mouse.dx, 0);
            pad.unplug();
        }));
    EXPECT_EQ(play.run(game), 0);
    EXPECT_TRUE(play.finished()) << play.stepsDone() << " of " << play.stepCount();
}

// Goes through Start alone, Back alone and the two together in a real game. Input needs a few
// frames to arrive, so there are frames between each change of a button and the check on it.
TEST(Gamepad, StartPausesWhenLetGoAndOnlyBackWithStartGivesTheTowerUp) {
    GameRun game;
    Play play;
    VirtualPad pad;
    play.then(untilInPlay());
    plugIn(play, pad);
    play.then(padButton(pad, SDL_CONTROLLER_BUTTON_START, true))
        .then(frames(5))
        .then(act([&] {
            EXPECT_FALSE(gameplayScreen().paused) << "Start acts on its release";
            pad.button(SDL_CONTROLLER_BUTTON_START, false);
        }))
        .then(frames(3))
        .then(act([&] {
            EXPECT_TRUE(gameplayScreen().paused);
            // A second press and release of Start, to end the pause that the first one began.
            pad.button(SDL_CONTROLLER_BUTTON_START, true);
        }))
        .then(frames(3))
        .then(padButton(pad, SDL_CONTROLLER_BUTTON_START, false))
        .then(frames(3))
        .then(act([&] {
            EXPECT_FALSE(gameplayScreen().paused);
            pad.button(SDL_CONTROLLER_BUTTON_BACK, true);
        }))
        .then(frames(10))
        .then(act([&] {
            EXPECT_FALSE(gameplayScreen().helpShown) << "Back acts on its release";
            // Back has been down for ten frames by now. An ESC would have cost the tower, so three
            // lives show that holding Back alone is not taken for one.
            EXPECT_EQ(gameCounters().lives, 3) << "Back alone is no ESC";
            pad.button(SDL_CONTROLLER_BUTTON_START, true);
        }))
        .then(frames(3))
        .then(act([&] {
            // ESC acts while the pair is held, so the spirit is gone before either button has been
            // let go.
            EXPECT_EQ(gameCounters().spirit, 0) << "Back and Start together give the tower up";
            // Both come up in one step. Neither release may act on its own any more, or the checks
            // below would find the game paused or the help shown.
            pad.button(SDL_CONTROLLER_BUTTON_BACK, false);
            pad.button(SDL_CONTROLLER_BUTTON_START, false);
        }))
        .then(frames(5))
        .then(act([&] {
            EXPECT_FALSE(gameplayScreen().paused);
            EXPECT_FALSE(gameplayScreen().helpShown);
            // One tower given up costs one of the three lives; a pair read as several separate
            // ESCs could cost more.
            EXPECT_EQ(gameCounters().lives, 2);
        }));
    EXPECT_EQ(play.run(game), 0);
    EXPECT_TRUE(play.finished());
}

TEST(Gamepad, APadPulledOutWithItsStickPushedAndItsButtonsHeldLeavesTheGameAsItWas) {
    GameRun game;
    Play play;
    VirtualPad pad;
    float xAfter = 0.0f;
    play.then(untilInPlay());
    plugIn(play, pad);
    play.then(act([&] {
            pad.stick(32767, 32767);
            pad.button(SDL_CONTROLLER_BUTTON_START, true);
            // Start has to be held without Back, since the two together would give the tower up.
            pad.button(SDL_CONTROLLER_BUTTON_BACK, false);
            pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
        }))
        .then(frames(5))
        .then(act([&] {
            EXPECT_GT(currentRun().inputState.cursorX, 0.0f) << "the stick had moved the cursor";
            EXPECT_TRUE(keyDown(currentRun().inputState, KEY_LEFT));
            // Unplugged with the stick pushed and two buttons down; nothing is let go beforehand,
            // as that would be an ordinary release.
            pad.unplug();
        }))
        .then(untilTrue([] { return platform::openGamepadCount() == 0; }))
        .then(frames(2))
        .then(act([&] { xAfter = currentRun().inputState.cursorX; }))
        .then(frames(20))
        .then(act([&] {
            // The 20 frames since xAfter are a third of a second, long enough for a stick value
            // left behind to move the cursor visibly.
            EXPECT_EQ(currentRun().inputState.cursorX, xAfter) << "the stick went with the pad";
            EXPECT_EQ(currentRun().GameState, STATE_PLAYING);
            EXPECT_FALSE(gameplayScreen().paused) << "Start went away, it was not let go";
            EXPECT_EQ(gameCounters().lives, 3);
            EXPECT_FALSE(keyDown(currentRun().inputState, KEY_LEFT));
        }));
    EXPECT_EQ(play.run(game), 0);
    EXPECT_TRUE(play.finished());
}

// Steers to an entry by the stick and chooses it with A, once for the ordinary game and once for
// the endless run. The kind of run that starts shows that the entry under the arrow was taken and
// not merely the first one.
TEST(Gamepad, OnTheTitleScreenTheStickMovesTheArrowAndAChoosesNewGameOrARun) {
    const struct {
        int32_t choice;
        int32_t run;
    } entries[] = {{CHOICE_NEW_GAME, RUN_LEVELS}, {CHOICE_ENDLESS, RUN_ENDLESS}};
    for (const auto& entry : entries) {
        // Puts the entry's number into any failure message, as both rounds go through the same
        // lines.
        SCOPED_TRACE(entry.choice);
        GameRun game;
        Play play;
        VirtualPad pad;
        play.fromTheMenu();
        plugIn(play, pad);
        play.then(steerToMenuEntry(pad, entry.choice))
            .then(padButton(pad, SDL_CONTROLLER_BUTTON_A, true))
            .then(frames(3))
            .then(padButton(pad, SDL_CONTROLLER_BUTTON_A, false))
            .then(untilTrue([] { return currentRun().GameState == STATE_PLAYING; }))
            .then(act([&] {
                EXPECT_EQ(currentRun().game.run.kind, entry.run);
                pad.unplug();
            }));
        EXPECT_EQ(play.run(game, 3000), 0);
        EXPECT_TRUE(play.finished());
    }
}

// Works the launcher by pad alone, one change for each picture shown. Picture 2 is left free after
// the plugging in. Every press or push is taken back before the same one is made again, so that it
// counts as a new step and not as a hold.
TEST(Gamepad, InTheLauncherThePadStepsTheFocusAndAPresses) {
    GameRun game;
    VirtualPad pad;
    bool plugged = false;
    game.setLauncherScript([&](LauncherFrame& frame) {
        switch (frame.number) {
        case 1:
            plugged = pad.plugIn();
            break;
        case 3:
            pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true); // the first radio: 640
            break;
        case 4:
            pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
            break;
        case 5:
            pad.stick(0, 32767); // the stick as the d-pad: 800
            break;
        case 6:
            pad.stick(0, 0);
            break;
        case 7:
            pad.button(SDL_CONTROLLER_BUTTON_A, true); // chooses 800
            break;
        case 8:
            pad.button(SDL_CONTROLLER_BUTTON_A, false);
            break;
        case 9:
            pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true); // 640
            break;
        case 10:
            pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
            pad.stick(-32767, 0); // round to quit
            break;
        case 11:
            pad.stick(0, 0);
            break;
        case 12:
            pad.stick(-32767, 0); // start
            break;
        case 13:
            pad.stick(0, 0);
            break;
        case 14:
            pad.button(SDL_CONTROLLER_BUTTON_A, true); // presses start
            break;
        default:
            break;
        }
    });
    // -1 would still stand here if the game had never rendered a frame.
    int32_t size = -1;
    EXPECT_EQ(game.run([&](Frame& frame) {
        size = currentRun().settings.resolutionIndex;
        frame.closeWindow();
    }),
              0);
    EXPECT_TRUE(plugged);
    // A on the start button at picture 14 ends the launcher. Had one step missed its control, the
    // launcher would have stayed open, until the harness closed it after 600 pictures at the
    // latest.
    EXPECT_EQ(game.launcherFramesShown(), 14);
    // 800 was chosen with A at picture 7. The step back up to 640 at picture 9 moved the focus
    // alone, so the choice must still be 800.
    EXPECT_EQ(size, 1) << "800 x 600";
    EXPECT_GT(game.framesRendered(), 0);
}

// Plays the same steps twice in one run and counts the allocations of the second round.
TEST(Gamepad, FramesPlayedWithAPadAllocateNothing) {
    if (!allocationsCounted) {
        GTEST_SKIP() << "counted in the build without the sanitizers";
    }
    GameRun game;
    game.drawEveryFrame(); // the game's own drawing is counted too
    Play play;
    VirtualPad pad;
    // An optional, so that the counting can start and end in the middle of the run, within steps.
    std::optional<AllocationCount> count;
    // -1 until a count has been taken, so that a run that never got there cannot pass for one
    // without allocations.
    long made = -1;
    // The stick about, A held, a turn, and Start tapped twice: a pause and back.
    const auto playAbout = [&](Play& steps) {
        steps
            .then(act([&] {
                pad.stick(20000, -15000);
                pad.button(SDL_CONTROLLER_BUTTON_A, true);
                pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
            }))
            .then(frames(10))
            .then(act([&] {
                pad.stick(-32768, 32767);
                pad.button(SDL_CONTROLLER_BUTTON_A, false);
                pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
            }))
            .then(frames(10));
        // Two taps of Start pause the game and let it go on, so the second round begins in the
        // state in which the first began.
        for (int i = 0; i < 2; ++i) {
            steps.then(padButton(pad, SDL_CONTROLLER_BUTTON_START, true))
                .then(frames(2))
                .then(padButton(pad, SDL_CONTROLLER_BUTTON_START, false))
                .then(frames(5));
        }
    };
    play.then(untilInPlay());
    plugIn(play, pad);
    playAbout(play); // what the queue and the driver keep is made the first time
    play.then(act([&] { count.emplace(); }));
    // The steps are all added before play.run starts, so building the list is not counted, just
    // carrying it out.
    playAbout(play);
    play.then(act([&] {
        // Taken before the count ends and before the pad is unplugged, which lies outside the
        // frames measured.
        made = count->allocationsMade();
        count.reset();
        pad.unplug();
    }));
    EXPECT_EQ(play.run(game), 0);
    EXPECT_TRUE(play.finished());
    EXPECT_EQ(made, 0);
}

// Records a game steered by a pad and replays it in a process that plugs none in, so the cursor,
// the clicks and the pause have to come from the demo alone.
TEST(Gamepad, AGamePlayedWithAPadReplaysInStepWithoutOne) {
    TempFolder folder;
    const std::string demo = (folder.path() / "pad.demo").string();
    // The recording in a process of its own; what it ended with comes back in a file beside the
    // demo.
    const std::string ending = demo + ".ending";
    // The game's module state lasts for one run only, and this test needs two: the recording goes
    // into the child, which leaves the replay the first run in this process.
    const int code = runInChildProcess([&] {
        GameRun game;
        game.recordTo(demo);
        Play play;
        VirtualPad pad;
        play.fromTheMenu(); // the replay has nobody to start the game but the demo
        plugIn(play, pad);
        play.then(steerToMenuEntry(pad, CHOICE_NEW_GAME))
            .then(padButton(pad, SDL_CONTROLLER_BUTTON_A, true))
            .then(frames(3))
            .then(padButton(pad, SDL_CONTROLLER_BUTTON_A, false))
            .then(untilInPlay())
            .then(act([&] { pad.stick(30000, 20000); }))
            .then(frames(20))
            .then(act([&] {
                // A weak push this time, not far beyond the dead zone, together with two held
                // buttons, so that the demo holds partial stick travel as well as a fast sweep.
                pad.stick(-9000, 0);
                pad.button(SDL_CONTROLLER_BUTTON_A, true);
                pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
            }))
            .then(frames(40))
            .then(act([&] {
                pad.stick(0, 0);
                pad.button(SDL_CONTROLLER_BUTTON_A, false);
                pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
                // Start goes down in the same step in which the other buttons come up. The pause
                // that follows its release is the last thing the recording does.
                pad.button(SDL_CONTROLLER_BUTTON_START, true);
            }))
            .then(frames(2))
            .then(padButton(pad, SDL_CONTROLLER_BUTTON_START, false))
            .then(frames(5))
            .then(act([&] { EXPECT_TRUE(gameplayScreen().paused); }));
        play.run(game);
        EXPECT_TRUE(play.finished());
        EXPECT_EQ(game.demoMessages(), "");
        keepRecordedEnding(ending, game);
    });
    ASSERT_EQ(code, 0) << "the recording run failed";
    expectReplayEndsAsRecorded(demo, ending);
    // The replay ran in this process, so its last state can still be read. The game being paused
    // shows that the recording's final input was reached.
    EXPECT_TRUE(gameplayScreen().paused);
}

TEST(Gamepad, AJoystickWithoutAControllerLayoutIsLeftAloneAndThePlayerToldWhy) {
    GameRun game;
    Play play;
    SDL_Joystick* joystick = nullptr;
    std::string told;
    // Capturing starts before the run and ends after it, so the message is caught whichever frame
    // it is written on.
    testing::internal::CaptureStderr();
    play.then(untilInPlay())
        .then(act([&] {
            // A virtual joystick of no known type gets no layout.
            const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
            ASSERT_GE(index, 0) << SDL_GetError();
            joystick = SDL_JoystickOpen(index);
            ASSERT_NE(joystick, nullptr);
            // Without the hint SDL would hold the events back in any case, and the silence checked
            // below would prove nothing about the layout.
            SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
            // Button 0 and axis 0 are what would show up as a click and as cursor travel if the
            // game read this joystick like a pad.
            SDL_JoystickSetVirtualButton(joystick, 0, 1);
            SDL_JoystickSetVirtualAxis(joystick, 0, 32767);
        }))
        .then(frames(20))
        .then(act([&] {
            // Twenty frames have passed with button and axis held, so a joystick opened after all
            // would have shown itself in the count or in the input.
            EXPECT_EQ(platform::openGamepadCount(), 0);
            EXPECT_EQ(currentRun().inputState.mouse.buttons[0], 0);
            EXPECT_EQ(currentRun().inputState.mouse.dx, 0);
        }));
    EXPECT_EQ(play.run(game), 0);
    told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(play.finished());
    EXPECT_NE(told.find("lumenspire: the joystick '"), std::string::npos) << told;
    EXPECT_NE(told.find("' is not read: SDL has no game controller layout for it"),
              std::string::npos)
        << told;
}

// Under a real X server the game's window has the focus, and SDL hands the game a pad's events
// without being asked to.
TEST(Gamepad, UnderARealXServerTheGameWithTheFocusTakesThePad) {
    if (!haveTool("Xvfb")) {
        GTEST_SKIP() << "Xvfb is needed (lumenspire.sh installs it)";
    }
    // Made in the parent and kept until the test ends, so that the X server is there for the whole
    // of the child's run.
    VirtualDisplay display;
    ASSERT_NE(display.name(), "");
    const int code = runInChildProcess([&] {
        // Set in the child before its run starts, so that SDL finds them when it opens its video;
        // the parent's environment stays as it is.
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // SDL's default, held in the environment, which no hint set in the program overrides.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "0", 1);
        GameRun game;
        Play play;
        // plugIn still sets the hint to "1", but the variable set above wins, so the pad's events
        // arrive through the window's focus alone.
        VirtualPad pad;
        float startX = 0.0f;
        play.then(untilInPlay());
        plugIn(play, pad);
        play.then(act([&] {
                startX = currentRun().inputState.cursorX;
                pad.stick(32767, 0);
                // Start is held while the stick is pushed, so one stretch of frames tests both an
                // axis and a button. The pause comes after its release.
                pad.button(SDL_CONTROLLER_BUTTON_START, true);
            }))
            .then(frames(10))
            .then(act([&] {
                // Ten frames of a full push are a sixth of the screen's width, about 106 pixels on
                // a screen 640 wide, so 50 leaves room for the frames before the pad is read.
                EXPECT_GT(currentRun().inputState.cursorX, startX + 50.0f);
                pad.stick(0, 0);
                pad.button(SDL_CONTROLLER_BUTTON_START, false);
            }))
            .then(frames(3))
            .then(act([&] {
                EXPECT_TRUE(gameplayScreen().paused);
                pad.unplug();
            }));
        EXPECT_EQ(play.run(game), 0);
        EXPECT_TRUE(play.finished());
    });
    EXPECT_EQ(code, 0) << "the run on the X server failed";
}

} // namespace
