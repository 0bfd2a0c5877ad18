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
#include "puzzle/levels.h"
#include "scores/best_scores.h"

// How a game ended, which the heading says: its last life lost (GAME OVER), its twentieth tower
// complete, or left from the pause screen.
enum GameEnd : int32_t { GAME_LOST, GAME_ALL_TOWERS, GAME_LEFT };
// How the game the counters hold ended once the gameplay screen handed over to the results.
GameEnd gameEndOf(const GameCounters& counters);

// The inputs that lead on, as one frame has them.
struct LeadOnInput {
    bool button = false; // the left mouse button
    bool enter = false;  // either Enter key
    bool escape = false;
};

// Everything the screen shows and where it stands; the screen owns the one there is.
struct ResultsScreen {
    bool ready = false; // set up for the game that ended; cleared as it hands over or a game starts
    ScoreEntry game;    // the game that ended, dated today
    GameEnd ended = GAME_LOST;
    BestScores table;      // as it stands, the game in it when it took a row
    int32_t row = -1;      // the game's row in the table, marked; -1 for none
    bool leaving = false;  // a press was read: the fade-out runs
    int32_t fadeAlpha = 0; // 0..255, the black layer over the screen
    LeadOnInput held;      // the inputs of the frame before: each leads on once per press
};

// What the tools and the tests see of the screen.
const ResultsScreen& resultsScreen();

// Whether the game that ended goes into the player's table: a replay shows it, and leaves the
// table as it was.
enum ResultsRecording : int32_t { RESULTS_RECORDED, RESULTS_SHOWN_ONLY };

// One frame in the shell's three steps. First the set-up for the game that ended (its counters),
// when due.
void prepareResults(const FrameView& view, const GameCounters& counters,
                    ResultsRecording recording);
// The frame as the last update left it, inside the shell's frame bracket; changes nothing.
void drawResults(const ResultsScreen& shown, const FrameView& view);
// The fade, then a press read. Returns the screen state to go on with: the results, or the title
// screen once the fade-out after a press is done.
int32_t updateResults(const FrameView& view);
// The set-up for the game the counters hold: its row taken in the player's table (or the table
// only read, for a replay), then showResults.
void buildResultsScene(const FrameView& view, const GameCounters& counters,
                       ResultsRecording recording);
// The screen as set up for this game and table: black, fading in; an input held now (the click
// that completed the tower, the ESC that left the pause screen) leads on only once pressed again.
void showResults(const ScoreEntry& game, GameEnd ended, const BestScores& table, int32_t row,
                 const InputState& input);
// A new game starts: the results of its end are set up afresh.
void resetResultsScreen();

// Whether an input went down since the frame before; held takes the inputs of now.
bool leadOnPressed(const LeadOnInput& now, LeadOnInput& held);

// The fade-in until a press, the fade-out after it; once it is black the title screen follows.
BlackLayer stepResultsFade(bool leaving, int32_t alpha);
