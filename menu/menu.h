#pragma once
// The main menu screen: the title, the turning tower on its mist, the rising motes and the
// three entries, with the fades in and out and the music that follows them.

#include <cstdint>

#include "frame/frame_view.h"
#include "frame/game_state.h"
#include "puzzle/levels.h"
#include "puzzle/tower.h"
#include "settings/settings.h"

enum MenuChoice : int32_t {
    CHOICE_NONE = 0,
    CHOICE_EXIT = 3,
    CHOICE_NEW_GAME = 20,
    CHOICE_ENDLESS = 21, // the line below the three words: an endless run of generated towers
    CHOICE_DAILY = 22,   // ... or the tower of the day
};

// The line of the runs below the three words: each entry's top-left corner and size as fractions
// of the screen (the RUNS pictures at the sprite scale), which are also its hit box.
enum RunEntry : int32_t { RUN_ENTRY_ENDLESS = 0, RUN_ENTRY_DAILY = 1, RUN_ENTRIES = 2 };
struct MenuBox {
    float left, top, width, height;
};
extern const MenuBox runEntryBoxes[RUN_ENTRIES];

enum MenuWord : int32_t { WORD_NEW_GAME = 0, WORD_CONTINUE = 1, WORD_EXIT = 2, MENU_WORDS = 3 };

// Everything the menu screen holds between frames. menu.cpp owns the one of the run; others read
// it through menuScreen().
struct MenuScreen {
    bool menuReady = false;           // the scene is set up
    int32_t menuChoice = CHOICE_NONE; // a MenuChoice
    bool menuWordsShown = false;      // the words and the cursor are drawn
    bool menuLeaving = false;         // a choice was made and the fade-out runs
    Vector2 menuWordPos[MENU_WORDS];  // top-left corners in pixels
    float mistAngle = 0.0f;           // the mist floor's turn, radians
    Tower tower;                      // the black tower behind the words
    float towerAngle = 0.0f;          // its slow turn, radians
    int32_t fadeAlpha = 0;            // 0..255, the black layer over the menu
    // Enter (either key) and ESC as they were at the previous frame: each chooses once per press.
    bool menuEnterLatch = false;
    bool menuEscapeLatch = false;
    bool menuEndlessLatch = false; // E and T, the keys of the line of the runs
    bool menuDailyLatch = false;
    int32_t bestScore = 0; // the best of the player's table, read at the set-up; 0 for none
};

// One menu frame in the shell's three steps. First the set-up of a fresh visit, when due; it ends
// the game that led here (buildMenuScene).
void prepareMenu(const FrameView& view, GameProgress& game);
// The frame as the last update left it, inside the shell's frame bracket; changes nothing.
void drawMenu(const MenuScreen& shown, const FrameView& view);
// The fades and the music, then everything the next frame draws, then a click or a key read.
// Returns the screen state to go on with: the menu, or once it has faded out, a new game or the
// end.
int32_t updateMenu(const FrameView& view);
// The scene of a fresh visit: fades, cursor, motes, tower, music, mist, camera and device states.
// The black tower is built as the level choice gives it with the game out of play: the game's
// counters go to 0 and its next tower is the first of a new game.
void buildMenuScene(const FrameView& view, GameProgress& game);
// Places the words and reads a click or a key; a choice read here starts the fade-out a frame
// later.
void menuHitTest(const FrameView& view);

// The menu as it stands, for the shell, the tools and the tests.
const MenuScreen& menuScreen();
// A new game leaves the menu: no choice, no words, and a fresh set-up at the next visit.
void leaveMenu();
// The menu sets itself up afresh at its next frame, as after a replay that hands over to it.
void rebuildMenu();
#ifdef LUMENSPIRE_TEST_SEAMS
// Puts a scripted state in place of the menu's, for the tests that set a moment of it up.
void setMenuScene(const MenuScreen& scene);
#endif

// The entry a press at the cursor fractions chooses: the hit boxes are open intervals; outside
// both the choice stays as it was.
int32_t menuChoiceAt(float cursorFracX, float cursorFracY, int32_t choice);

// The entry the keys choose: a press of Enter NEW GAME, a press of ESC EXIT (ESC the later, as
// EXIT is in the hit test); without a press the choice stays as it was.
int32_t menuChoiceOfKeys(bool enterPressed, bool escapePressed, int32_t choice);

// The same for the line of the runs: a press at the cursor fractions inside an entry's box (open
// intervals) chooses its run, and so does a press of its key, E or T; else the choice stays.
int32_t runChoiceAt(float cursorFracX, float cursorFracY, int32_t choice);
int32_t runChoiceOfKeys(bool endlessPressed, bool dailyPressed, int32_t choice);

// An angle turned on by one frame; past a full turn it starts again at exactly 0.
float advanceMenuAngle(float angle, float radiansPerSecond, float seconds);

enum MenuMusicStep : int32_t {
    MENU_MUSIC_NONE,
    MENU_MUSIC_RAMP_IN,
    MENU_MUSIC_RAMP_OUT,
    MENU_MUSIC_STOP,
};

// What the black layer does in one frame.
struct MenuFade {
    bool drawQuad = false;
    uint32_t quadColour = 0; // 0xAARRGGBB
    int32_t alpha = 0;       // the layer's alpha for the next frame
    MenuMusicStep music = MENU_MUSIC_NONE;
    int32_t nextState = STATE_MENU;
};

// The fade-in while nothing is chosen (the music rising once the decoder is past 19000 bytes),
// the fade-out while leaving, and, once it is nearly black, the hand-over. Steps by fadeStep.
MenuFade stepMenuFade(int32_t choice, bool leaving, int32_t alpha, uint32_t musicPosition);
