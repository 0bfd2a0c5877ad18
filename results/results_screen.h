#pragma once
// The results screen that follows every game that ends: over the title backdrop, a heading that
// says how the game ended, the game's score,
// the towers it completed and the level it played last, and below them the table of best scores
// with the game's row marked when it entered. A new press of the left button, Enter or ESC leads
// on to the title screen. It fades in and out as the title screen does, in silence: the game's
// music has faded out under GAME OVER, or stopped with the last tower or the pause screen's ESC.

#include <cstdint>

#include "clock/frame_clock.h"
#include "frame/frame_view.h"
#include "generator/tower_code.h"
#include "generator/tower_run.h"
#include "puzzle/levels.h"
#include "scores/best_scores.h"

// How a game ended, which the heading says: its last life lost (GAME OVER), won (all twenty
// towers complete, or a code's one tower), or left from the pause screen.
enum GameEnd : int32_t { GAME_LOST, GAME_WON, GAME_LEFT };

// The inputs that lead on, as one frame has them.
struct LeadOnInput {
    bool button = false; // the left mouse button
    bool enter = false;  // either Enter key
    bool escape = false;
};

// How the game that ended went, as the shell hands it over.
struct EndedGame {
    int32_t run = RUN_LEVELS; // a RunKind: the screen's heading and the table it goes into
    int32_t score = 0;
    int32_t towersCompleted = 0;
    int32_t lastLevel = 0; // the number of the level played last, or the last tower's place
    GameEnd ended = GAME_LOST;
    TowerCode code; // a generated run's last tower
};

// A run of generated towers as the screen shows it besides its game line: the kind of run for
// the heading, and the code of the last tower.
struct ResultsRun {
    int32_t run = RUN_LEVELS;
    TowerCode code;
};

// Everything the screen shows and where it stands; the screen owns the one there is.
struct ResultsScreen {
    bool ready = false; // set up for the game that ended; cleared as it hands over or a game starts
    ScoreEntry game;    // the game that ended, dated today
    GameEnd ended = GAME_LOST; // the heading
    ResultsRun run;            // the levels, or the run of generated towers that ended
    BestScores table;          // as it stands, the game in it when it took a row
    int32_t row = -1;          // the game's row in the table, marked; -1 for none
    bool leaving = false;      // a press was read: the fade-out runs
    int32_t fadeAlpha = 0;     // 0..255, the black layer over the screen
    LeadOnInput held;          // the inputs of the frame before: each leads on once per press
};

// What the tools and the tests see of the screen.
const ResultsScreen& resultsScreen();

// Whether the game that ended goes into the player's table: a replay shows it, and leaves the
// table as it was. A tower played from its code is shown with the runs' table and never enters it,
// which holds whole runs.
enum ResultsRecording : int32_t { RESULTS_RECORDED, RESULTS_SHOWN_ONLY };

// One frame in the shell's three steps. First the set-up for the game that ended, when due.
void prepareResults(const FrameView& view, const EndedGame& ended, ResultsRecording recording);
// The frame as the last update left it, inside the shell's frame bracket; changes nothing.
void drawResults(const ResultsScreen& shown, const FrameView& view);
// The fade, then a press read. Returns the screen state to go on with: the results, or the title
// screen once the fade-out after a press is done.
int32_t updateResults(const FrameView& view);
// The set-up for the game that ended: its row taken in the player's table of its kind (or the
// table only read, for a replay and a code's tower), then showResults.
void buildResultsScene(const FrameView& view, const EndedGame& ended, ResultsRecording recording);
// The screen as set up for this game and table: black, fading in; an input held now (the click
// that completed the tower, the ESC that left the pause screen) leads on only once pressed again.
void showResults(const ScoreEntry& game, GameEnd ended, const BestScores& table, int32_t row,
                 const InputState& input, const ResultsRun& run = {});
// A new game starts: the results of its end are set up afresh.
void resetResultsScreen();

// Whether an input went down since the frame before; held takes the inputs of now.
bool leadOnPressed(const LeadOnInput& now, LeadOnInput& held);

// The fade-in until a press, the fade-out after it; once it is black the title screen follows.
BlackLayer stepResultsFade(bool leaving, int32_t alpha);
