/*
 * Plays the game for a set number of frames under seeded random input and checks after each step
 * that its state still makes sense. runSoak hands GameRun a script that is called once a frame: it
 * samples the state into a RunMoment, has checkRunInvariants judge it, updates the report's
 * counts, and then feeds input for the frame. Normally that input is random; when a screen has
 * lasted too long, or EXIT was chosen, a "lead" takes over and steers to the next screen. The
 * counts depend on comparing each frame with the one before, so they are taken before the
 * remembered state is updated. A run that stops short gets its reason from explainEarlyEnd.
 */
#include "tests/soak.h"
#include "app/game_digest.h"
#include "app/shell.h"

#include <SDL.h>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "fx/particle_effects.h"
#include "gameplay/gameplay.h"
#include "gameplay/overlays.h"
#include "graphics/graphics_resources.h"
#include "menu/menu.h"
#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "puzzle/tower.h"
#include "render/tower_renderer.h"
#include "results/results_screen.h"
#include "settings/settings.h"
#include "tests/allocation_count.h"
#include "tests/game_harness.h"

namespace {

// The soak's own generator, so that the game's stays as the game uses it.
struct SoakRandom {
    uint64_t state;
    // Moves the state by a fixed odd step and mixes a copy of it, returning the upper 32 bits. The
    // mixing never feeds back into the state, and an odd step passes through all 64-bit values
    // before repeating, so any seed will do, 0 included.
    uint32_t next() {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    }
    // Gives 0 to n - 1. n must be positive: 0 would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    // chance(3) holds for the draws 0, 1 and 2 of 100; 0 never holds and 100 always does. It uses
    // up one number whatever the percentage.
    bool chance(int percent) { return below(100) < percent; }
    // Both ends are included: between(1, 3) is 1 + below(3), and between(-40, 40) draws from 81
    // values.
    int between(int low, int high) { return low + below(high - low + 1); }
};

// The keys the screens read, and a few they do not.
constexpr int soakKeys[] = {
    SDL_SCANCODE_ESCAPE, SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS, SDL_SCANCODE_P,
    SDL_SCANCODE_H,      SDL_SCANCODE_LEFT,  SDL_SCANCODE_RIGHT,  SDL_SCANCODE_RETURN,
    SDL_SCANCODE_SPACE,  SDL_SCANCODE_UP,    SDL_SCANCODE_DOWN,   SDL_SCANCODE_A,
};
constexpr int soakKeyCount = sizeof soakKeys / sizeof soakKeys[0];

// Both ends are included, and with high below low nothing passes. The parameters are long so that
// the different integer types of the state can share one check.
bool inRange(long value, long low, long high) {
    return value >= low && value <= high;
}

// Writes the message and says false: the shape of every check below.
bool broken(char* message, int size, const char* format, long a = 0, long b = 0, long c = 0) {
    // The three values are always passed; a format that uses fewer ignores the rest. Each has to
    // be printed with %ld, and a message too long for the buffer is cut off.
    std::snprintf(message, static_cast<size_t>(size), format, a, b, c);
    return false;
}

} // namespace

// Gathers in one struct what the checks need from the screens, the renderer, the particles and the
// clock, so that checkRunInvariants reads no game state itself and can judge a moment put together
// by hand. The grid and the angle both come from one towerOnShow call and so belong to the same
// tower.
RunMoment sampleRunMoment() {
    RunMoment moment;
    moment.GameState = currentRun().GameState;
    const Game& game = currentRun().game;
    const ShownTower shown = towerOnShow(currentRun());
    moment.towerGrid = shown.grid;
    moment.dropping = anyDropActive(game.drops);
    for (int slot = 0; slot < DROP_SLOT_COUNT; ++slot) {
        moment.dropSlots[slot] = game.drops[slot];
    }
    moment.gameCounters = game.progress.counters;
    moment.run = game.run;
    moment.particleVertexCursor = particleFrame().particleVertexCursor;
    moment.particleTriangleCount = particleFrame().particleTriangleCount;
    moment.towerTriangleCount = towerBuild().triangleCount;
    moment.frontSide = towerBuild().frontSide;
    moment.towerAngle = shown.angle;
    moment.frameTime = frameTime();
    moment.menuFadeAlpha = menuScreen().fadeAlpha;
    moment.gameplayFadeAlpha = gameplayScreen().overlays.fadeAlpha;
    moment.results = resultsScreen();
    moment.inputState = currentRun().inputState;
    moment.displayProfile = currentRun().displayProfile;
    return moment;
}

// Returns true when all the rules hold and then leaves message untouched; otherwise it writes the
// first broken rule and returns false, so later rules go unchecked. The order matters in places: a
// count is checked before it bounds a loop. The moment must carry a tower grid, since it is
// dereferenced without a test.
bool checkRunInvariants(const RunMoment& moment, char* message, int size) {
    switch (moment.GameState) {
    case STATE_MENU:
    case STATE_NEW_GAME:
    case STATE_NEW_ENDLESS:
    case STATE_NEW_DAILY:
    case STATE_NEW_RUN:
    case STATE_NEXT_TOWER:
    case STATE_PLAYING:
    case STATE_RESULTS:
    case STATE_QUIT:
        break;
    default:
        return broken(message, size, "GameState %ld is no screen state", moment.GameState);
    }
    // The table is looked at only once the results are ready. A row of -1 marks none: with 3 rows,
    // -1 to 2 are accepted, and with an empty table only -1 is.
    if (moment.results.ready) {
        const BestScores& table = moment.results.table;
        if (!inRange(table.count, 0, BEST_SCORE_ROWS) ||
            !inRange(moment.results.row, -1, table.count - 1)) {
            return broken(message, size, "a table of %ld rows marks row %ld", table.count,
                          moment.results.row);
        }
        // Starts at the second row so that there is one above to compare with. Equal scores may
        // follow each other; a higher one below a lower one may not.
        for (int32_t row = 1; row < table.count; ++row) {
            if (table.rows[row].score > table.rows[row - 1].score) {
                return broken(message, size, "row %ld of the best scores beats the one above it",
                              row);
            }
        }
    }
    // A single running drop lifts the stacking rule for the whole tower, not just for the drop's
    // own column.
    const bool dropping = moment.dropping;
    const TowerGrid& grid = *moment.towerGrid;
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            const TowerCell& cell = grid[column][row];
            if (!inRange(cell.colour, 0, COLOUR_RED) || !inRange(cell.target, 0, COLOUR_RED)) {
                return broken(message, size, "column %ld row %ld holds colour %ld", column, row,
                              cell.colour != 0 ? cell.colour : cell.target);
            }
            // Row 0 is the top: with no drop running, a column is a stack on the bottom row.
            if (!dropping && row > 0 && cell.colour == 0 && grid[column][row - 1].colour) {
                // Reached for, say, a cube in row 2 with row 3 empty beneath it. The row > 0 test
                // comes first in the condition, so the row above the top one is never read.
                return broken(message, size,
                              "column %ld row %ld is empty under a cube with no drop running",
                              column, row);
            }
        }
    }
    for (const DropSlot& slot : moment.dropSlots) {
        // Slots that are not active are skipped, so whatever values they still hold do not matter.
        // NaN needs the isfinite test, because NaN < 0 is false and would slip through.
        if (slot.active &&
            (!inRange(slot.column, 0, TOWER_COLUMNS - 1) || !inRange(slot.row, 0, TOWER_ROWS - 1) ||
             !std::isfinite(slot.progress) || slot.progress < 0.0f)) {
            return broken(message, size, "a drop at column %ld row %ld has fallen %ld units",
                          slot.column, slot.row, std::lround(slot.progress));
        }
    }
    const GameCounters& counters = moment.gameCounters;
    if (!inRange(counters.lives, 0, 3) || !inRange(counters.spirit, 0, 99999) ||
        !inRange(counters.timeLeft, 0, 99999)) {
        return broken(message, size, "lives %ld, spirit %ld, time left %ld", counters.lives,
                      counters.spirit, counters.timeLeft);
    }
    // A run of generated towers counts no towers left, and numbers its towers by their place.
    const bool generated = generatedRun(moment.run);
    // For a generated run the upper bound of towersLeft is 0, so the only value accepted is 0; any
    // other run may have up to 20 left.
    if (counters.score < 0 || !inRange(counters.towersLeft, 0, generated ? 0 : 20) ||
        !inRange(counters.levelNumber, 0, generated ? RUN_PLACE_LAST : LEVEL_COUNT)) {
        return broken(message, size, "score %ld, towers left %ld, level %ld", counters.score,
                      counters.towersLeft, counters.levelNumber);
    }
    // Towers completed cannot exceed the place reached: at place 5, 0 to 5 are accepted and 6 is
    // not.
    if (generated && (!inRange(moment.run.place, RUN_PLACE_FIRST, RUN_PLACE_LAST) ||
                      !inRange(moment.run.towersCompleted, 0, moment.run.place))) {
        return broken(message, size, "a run at place %ld with %ld towers completed",
                      moment.run.place, moment.run.towersCompleted);
    }
    // A triangle takes three vertices, so the count is tripled before it is held against the
    // buffer: 100 triangles need 300 vertices. The 3L makes the product a long.
    if (!inRange(moment.particleVertexCursor, 0, PARTICLE_VB_VERTICES) ||
        !inRange(moment.particleTriangleCount * 3L, 0, PARTICLE_VB_VERTICES)) {
        return broken(message, size, "%ld particle vertices written, %ld triangles drawn",
                      moment.particleVertexCursor, moment.particleTriangleCount);
    }
    if (!inRange(moment.towerTriangleCount, 0, TOWER_DRAWN_VERTICES / 3) ||
        !inRange(moment.frontSide, 0, 3) || !std::isfinite(moment.towerAngle)) {
        // Messages carry whole numbers, so the angle is given in thousandths: 1.571 prints as
        // 1571. An angle that is not finite is never passed to lround and prints as -1.
        return broken(message, size, "tower of %ld triangles, front side %ld, angle %ld mrad",
                      moment.towerTriangleCount, moment.frontSide,
                      std::isfinite(moment.towerAngle) ? std::lround(moment.towerAngle * 1000.0f)
                                                       : -1);
    }
    // Written as "not greater than zero" rather than "at most zero" so that NaN, for which each
    // comparison is false, is caught as well.
    if (!(moment.frameTime.frameFactor > 0.0f) || !std::isfinite(moment.frameTime.frameFactor) ||
        !std::isfinite(moment.frameTime.fps)) {
        // The factor is scaled by a million to survive rounding to a whole number: 0.5 prints as
        // 500000.
        return broken(message, size, "frame factor %ld us",
                      std::isfinite(moment.frameTime.frameFactor)
                          ? std::lround(moment.frameTime.frameFactor * 1e6f)
                          : -1);
    }
    if (!inRange(moment.menuFadeAlpha, 0, 255) || !inRange(moment.gameplayFadeAlpha, 0, 255) ||
        !inRange(moment.results.fadeAlpha, 0, 255)) {
        return broken(message, size, "fade alpha %ld in the menu, %ld in play, %ld on the results",
                      moment.menuFadeAlpha, moment.gameplayFadeAlpha, moment.results.fadeAlpha);
    }
    const InputState& input = moment.inputState;
    // The accepted case is spelled out and then negated, so a NaN coordinate fails instead of
    // passing. The cursor may reach 7 pixels short of the width and height: on a 640x480 screen
    // that is 633 and 473.
    if (!(input.cursorX >= 0.0f &&
          input.cursorX <= static_cast<float>(moment.displayProfile.screenWidth - 7) &&
          input.cursorY >= 0.0f &&
          input.cursorY <= static_cast<float>(moment.displayProfile.screenHeight - 7) &&
          input.cursorFracX < 1.0f && input.cursorFracY < 1.0f)) {
        return broken(message, size, "cursor at %ld, %ld on a screen %ld wide",
                      std::lround(input.cursorX), std::lround(input.cursorY),
                      moment.displayProfile.screenWidth);
    }
    return true;
}

namespace {

// What the soak does beside its random input: nothing, or leading on as a player would.
enum SoakLead { LEAD_NONE, LEAD_NEW_GAME, LEAD_LEAVE_GAME, LEAD_PAST_RESULTS };

// The middle of NEW GAME's hit box, as screen fractions.
constexpr float NEW_GAME_FX = 0.5f;
constexpr float NEW_GAME_FY = 0.475f;

// The black layer over the menu above which the random input presses nothing: an EXIT chosen
// then could end the fade before the soak has taken it back (a few frames of up to ten steps).
constexpr int32_t LATE_IN_A_FADE = 128;

// The screen the run stood on, in words.
const char* screenName() {
    // Reads the live state, not a sampled moment, so it names the screen as it stands when called.
    // In play, the pause is named before the help screen if both are set.
    switch (currentRun().GameState) {
    case STATE_MENU:
        return menuScreen().menuLeaving ? "the title screen, fading out" : "the title screen";
    case STATE_NEW_GAME:
    case STATE_NEW_ENDLESS:
    case STATE_NEW_DAILY:
    case STATE_NEW_RUN:
    case STATE_NEXT_TOWER:
        return "the way into a tower";
    case STATE_PLAYING:
        return gameplayScreen().paused      ? "the pause screen"
               : gameplayScreen().helpShown ? "the help screen"
                                            : "a tower in play";
    case STATE_RESULTS:
        return resultsScreen().leaving ? "the results, fading out" : "the results screen";
    case STATE_QUIT:
        return "the way out of the program";
    default:
        return "no screen";
    }
}

// Says why the run ended before its frames: the frame, the screen and the reason.
void explainEarlyEnd(SoakReport& report, const std::vector<platform::ShownMessageBox>& boxes,
                     bool exitTaken) {
    char reason[160];
    // The causes are tried from the most to the least telling: a message box first, then an EXIT,
    // and the bare exit code when neither explains the end. Of several boxes the first is quoted,
    // as it stands nearest the cause.
    if (!boxes.empty()) {
        std::snprintf(reason, sizeof reason, "a fatal error: %s", boxes.front().text.c_str());
    } else if (currentRun().GameState == STATE_QUIT) {
        std::snprintf(reason, sizeof reason, "%s",
                      exitTaken ? "EXIT was chosen and the fade ended before NEW GAME took it back"
                                : "EXIT was chosen on the title screen");
    } else {
        std::snprintf(reason, sizeof reason, "the program ended with code %d", report.exitCode);
    }
    // With no frame run there is no screen worth naming, so this message leaves out the frame and
    // the screen.
    if (report.framesRun == 0) {
        std::snprintf(report.endReason, sizeof report.endReason,
                      "stopped before the first frame: %s", reason);
        return;
    }
    std::snprintf(report.endReason, sizeof report.endReason, "stopped at frame %ld on %s: %s",
                  report.framesRun, screenName(), reason);
}

} // namespace

// The seed settles both the stored settings and the random input. Seed 14 stores 14 % 3 = 2, 14 /
// 3 % 3 = 1 and 14 / 9 % 3 = 1, so 27 seeds in a row go through all the combinations. The lambdas
// below share the locals by reference and run inside run.run(), so those locals must outlive that
// call; the report is completed after it.
SoakReport runSoak(const SoakOptions& options) {
    SoakReport report;
    GameRun run;
    run.drawEveryFrame(options.draw);
    // The seed also picks the screen size, the colour depth and the filtering; the launcher's
    // "start" is clicked with what it finds stored.
    run.storeSettings(static_cast<int32_t>(options.seed % 3),
                      static_cast<int32_t>(options.seed / 3 % 3),
                      static_cast<int32_t>(options.seed / 9 % 3));
    SoakRandom random{options.seed * 0x2545F4914F6CDD1Dull + 1};
    // What the soak has pressed and not yet let go. Each keyDown or keyUp of the random input must
    // change its flag too, or releaseAll would miss a key or lift one that is not down.
    bool keyHeld[soakKeyCount] = {};
    bool leftHeld = false;
    bool rightHeld = false;
    long sameStateFrames = 0;
    int32_t lastState = -1;
    int32_t lastFlow = FLOW_NONE;
    SoakLead lead = LEAD_NONE;
    int leadWait = 0; // frames until the pointer's motion has reached the cursor
    int leadKey = 0;  // the key the lead holds down, 0 for none
    // Set when the lead to NEW GAME began because EXIT had been chosen, and cleared at the next
    // change of screen.
    bool exitTaken = false;
    // Keeps that fact for the end of the run: exitTaken is already cleared by the time
    // explainEarlyEnd is called.
    bool quitWhileTakingBack = false;
    // Stays empty until the warm-up is over, so allocations made before then are not in the
    // report.
    std::optional<AllocationCount> count;

    // Lets go of everything the random input holds, so that the lead's presses are new ones.
    auto releaseAll = [&](Frame& frame) {
        // Covers the random input alone. A key held by the lead is in leadKey and has to be lifted
        // separately.
        for (int k = 0; k < soakKeyCount; ++k) {
            if (keyHeld[k]) {
                frame.keyUp(soakKeys[k]);
                keyHeld[k] = false;
            }
        }
        if (leftHeld) {
            frame.buttonUp(SDL_BUTTON_LEFT);
            leftHeld = false;
        }
        if (rightHeld) {
            frame.buttonUp(SDL_BUTTON_RIGHT);
            rightHeld = false;
        }
    };

    // In the menu: the pointer onto NEW GAME, the left button held there until the menu leaves.
    auto leadToNewGame = [&](Frame& frame) {
        // Asks the menu's own hit test where the cursor is, so the press happens only once the
        // pointer has really arrived. From then on nothing moves the mouse, and leftHeld keeps the
        // button from being pressed again each frame.
        if (menuChoiceAt(currentRun().inputState.cursorFracX, currentRun().inputState.cursorFracY,
                         CHOICE_NONE) == CHOICE_NEW_GAME) {
            if (!leftHeld) {
                frame.buttonDown(SDL_BUTTON_LEFT);
                leftHeld = true;
            }
            return;
        }
        if (leadWait > 0) {
            --leadWait;
            return;
        }
        // The motion is relative, so it is the target less the cursor: on an 800x600 screen with
        // the cursor at 100, 100 it is 300 across and 185 down. The position is read anew each
        // time, so a motion that fell short is corrected by the next one.
        frame.moveMouse(
            static_cast<int>(std::lround(NEW_GAME_FX * currentRun().displayProfile.screenWidth -
                                         currentRun().inputState.cursorX)),
            static_cast<int>(std::lround(NEW_GAME_FY * currentRun().displayProfile.screenHeight -
                                         currentRun().inputState.cursorY)));
        // The next two calls only count down. Moving again before the cursor has caught up would
        // add the same distance twice and overshoot.
        leadWait = 2;
    };

    // On the results: Enter, down one frame and up the next.
    auto leadPastResults = [&](Frame& frame) {
        // A key already down is lifted first, so calls alternate between press and release and
        // Enter comes as a new press each time.
        if (leadKey != 0) {
            frame.keyUp(leadKey);
            leadKey = 0;
            return;
        }
        leadKey = SDL_SCANCODE_RETURN;
        frame.keyDown(leadKey);
    };

    // In a game: out of the help screen, into the pause, and ESC; one key a frame, down then up.
    auto leadOutOfTheGame = [&](Frame& frame) {
        if (leadKey != 0) {
            frame.keyUp(leadKey);
            leadKey = 0;
            return;
        }
        // The key is picked from the screen as it is now, not from a fixed sequence, so a press
        // without effect is simply tried again. From an open help screen the presses are H, P and
        // ESC, with a release between them, five frames if each takes effect at once.
        leadKey = gameplayScreen().helpShown ? SDL_SCANCODE_H
                  : !gameplayScreen().paused ? SDL_SCANCODE_P
                                             : SDL_SCANCODE_ESCAPE;
        frame.keyDown(leadKey);
    };

    // Called once a frame. The order counts: the state is checked and counted first, changes of
    // screen are settled next with the old lead still known, a new lead may then begin, and the
    // input comes last.
    auto script = [&](Frame& frame) {
        report.framesRun = frame.number;
        char message[160];
        if (!checkRunInvariants(sampleRunMoment(), message, sizeof message)) {
            // All violations are counted, but only the first SOAK_REPORTED are written out, which
            // also keeps the index inside the array.
            if (report.reported < SOAK_REPORTED) {
                std::snprintf(report.firstViolations[report.reported++],
                              sizeof report.firstViolations[0], "frame %d: %s", frame.number,
                              message);
            }
            ++report.violations;
        }
        // The equality holds for a single frame, so counting starts once and is not restarted.
        if (frame.number == options.warmUpFrames && allocationsCounted) {
            count.emplace();
        }
        if (count) {
            // As of this frame: what a run that ends early does on its way out is not counted.
            report.allocations = count->allocationsMade();
        }
        // Comparisons add 0 or 1. Paused and help frames are counted within the playing frames,
        // not beside them.
        report.menuFrames += currentRun().GameState == STATE_MENU;
        report.playingFrames += currentRun().GameState == STATE_PLAYING;
        report.pausedFrames += currentRun().GameState == STATE_PLAYING && gameplayScreen().paused;
        report.helpFrames += currentRun().GameState == STATE_PLAYING && gameplayScreen().helpShown;
        report.resultsFrames += currentRun().GameState == STATE_RESULTS;
        // Counts on the frame where the flow changes: a life-lost flow that lasts 60 frames adds
        // one tower, not 60. A game over counts as a lost tower too.
        if (gameplayScreen().overlays.towerFlow != lastFlow &&
            (gameplayScreen().overlays.towerFlow == FLOW_LIFE_LOST ||
             gameplayScreen().overlays.towerFlow == FLOW_GAME_OVER)) {
            ++report.towersLost;
            report.gamesOver += gameplayScreen().overlays.towerFlow == FLOW_GAME_OVER;
        }
        lastFlow = gameplayScreen().overlays.towerFlow;

        // Where the screens led, and whether the soak has to lead on itself.
        sameStateFrames = currentRun().GameState == lastState ? sameStateFrames + 1 : 0;
        // The counts in this block need lastState, lead and exitTaken as they were before the
        // change, so they come ahead of the resets at its end.
        if (currentRun().GameState != lastState) {
            quitWhileTakingBack = currentRun().GameState == STATE_QUIT && exitTaken;
            // Leaving the menu for anything but the way out means a game was started. It is
            // credited to the soak if the lead was at work, and as a turned-back exit if EXIT had
            // been chosen first.
            if (lastState == STATE_MENU && currentRun().GameState != STATE_QUIT) {
                ++report.gamesStarted;
                report.newGameClicks += lead == LEAD_NEW_GAME;
                report.exitsTurnedBack += exitTaken;
            }
            // The pause flag tells a game that was given up from one that ended by itself: ESC is
            // pressed in the pause, while a game over arrives here unpaused.
            if (lastState == STATE_PLAYING &&
                (currentRun().GameState == STATE_MENU || currentRun().GameState == STATE_RESULTS) &&
                gameplayScreen().paused) {
                ++report.gamesLeft;
                report.pauseExits += lead == LEAD_LEAVE_GAME;
            }
            report.resultsShown += currentRun().GameState == STATE_RESULTS;
            // A lead may end with its button or key still down. Left so, the random input would
            // begin on the new screen with a press it knows nothing of.
            if (lead != LEAD_NONE) {
                releaseAll(frame);
                if (leadKey != 0) {
                    frame.keyUp(leadKey);
                    leadKey = 0;
                }
            }
            lead = LEAD_NONE;
            exitTaken = false;
        }
        lastState = currentRun().GameState;
        report.lastState = currentRun().GameState;
        // sameStateFrames is 0 on a screen's first frame, so a patience of 100 runs out on its
        // 102nd. The test for LEAD_NONE lets a lead that has begun run on until the screen
        // changes.
        if (lead == LEAD_NONE && currentRun().GameState == STATE_MENU &&
            (menuScreen().menuChoice == CHOICE_EXIT || sameStateFrames > options.menuPatience)) {
            // Told apart here because patience alone can also start this lead, and that must not
            // be reported as an exit turned back.
            exitTaken = menuScreen().menuChoice == CHOICE_EXIT;
            lead = LEAD_NEW_GAME;
            releaseAll(frame);
        } else if (lead == LEAD_NONE && currentRun().GameState == STATE_PLAYING &&
                   sameStateFrames > options.gamePatience) {
            lead = LEAD_LEAVE_GAME;
            releaseAll(frame);
        } else if (lead == LEAD_NONE && currentRun().GameState == STATE_RESULTS &&
                   sameStateFrames > options.menuPatience) {
            lead = LEAD_PAST_RESULTS;
            releaseAll(frame);
        }
        // A lead replaces the random input altogether: the return below skips it, so nothing
        // competes with the lead's presses and no random numbers are used up meanwhile.
        if (lead != LEAD_NONE) {
            // The pointer moves by the frame's length: a steady display while leading.
            run.setFrameSeconds(1.0 / 60.0);
            if (lead == LEAD_NEW_GAME) {
                leadToNewGame(frame);
            } else if (lead == LEAD_PAST_RESULTS) {
                leadPastResults(frame);
            } else {
                leadOutOfTheGame(frame);
            }
            return;
        }

        // Frame lengths: mostly a steady display, now and then a stall or a burst.
        const int pace = random.below(100);
        // Of 100 frames about 80 last a sixtieth of a second, 10 last 0.1 to 10 ms, 8 last 10 to
        // 300 ms and 2 last half a second to two seconds. A pace of 85, for example, falls in the
        // second group.
        run.setFrameSeconds(pace < 80   ? 1.0 / 60.0
                            : pace < 90 ? 0.0001 * random.between(1, 100)
                            : pace < 98 ? 0.01 * random.between(1, 30)
                                        : 0.5 * random.between(1, 4));
        const bool lateInAFade =
            currentRun().GameState == STATE_MENU && menuScreen().fadeAlpha >= LATE_IN_A_FADE;
        for (int k = 0; k < soakKeyCount; ++k) {
            // ESC gives a tower up: pressed less often, so that towers are played for a while.
            // On the title screen it chooses EXIT, as a click does: not pressed late in a fade.
            const bool escape = soakKeys[k] == SDL_SCANCODE_ESCAPE;
            // Applies to pressing alone. Late in a fade ESC cannot go down, but one already held
            // can still be let go.
            const int pressChance = escape ? (lateInAFade ? 0 : 1) : 3;
            // A held key is let go with a chance of 25 in 100, so it stays down for about four
            // frames on average; many presses therefore overlap.
            if (random.chance(keyHeld[k] ? 25 : pressChance)) {
                keyHeld[k] = !keyHeld[k];
                if (keyHeld[k]) {
                    frame.keyDown(soakKeys[k]);
                } else {
                    frame.keyUp(soakKeys[k]);
                }
            }
        }
        if (currentRun().GameState == STATE_MENU && random.chance(3)) {
            // Now and then the pointer makes for one of the three entries, where the random
            // button presses choose it.
            const float entryY[] = {NEW_GAME_FY, 0.55f, 0.635f};
            // On a screen 600 pixels high the three heights are 285, 330 and 381. The pointer is
            // only placed there; whether the entry gets chosen is left to the button presses
            // below.
            const float fy = entryY[random.below(3)];
            frame.moveMouse(
                static_cast<int>(std::lround(0.5f * currentRun().displayProfile.screenWidth -
                                             currentRun().inputState.cursorX)),
                static_cast<int>(std::lround(fy * currentRun().displayProfile.screenHeight -
                                             currentRun().inputState.cursorY)));
        } else if (random.chance(70)) {
            // Most motions are small, up to 40 either way. One in twenty may reach 2000, far
            // enough to push the cursor against the edges that the cursor check guards.
            const int reach = random.chance(95) ? 40 : 2000;
            frame.moveMouse(random.between(-reach, reach), random.between(-reach, reach));
        }
        // Late in a fade a held button is always let go and a free one is never pressed. Otherwise
        // a held one is released with 30 in 100 and a free one pressed with 8, so clicks are short
        // and drags still happen.
        if (leftHeld ? lateInAFade || random.chance(30) : !lateInAFade && random.chance(8)) {
            leftHeld = !leftHeld;
            leftHeld ? frame.buttonDown(SDL_BUTTON_LEFT) : frame.buttonUp(SDL_BUTTON_LEFT);
        }
        // No care is taken for the fade here, unlike with the left button.
        if (random.chance(rightHeld ? 40 : 3)) {
            rightHeld = !rightHeld;
            rightHeld ? frame.buttonDown(SDL_BUTTON_RIGHT) : frame.buttonUp(SDL_BUTTON_RIGHT);
        }
        if (random.chance(4)) {
            // One to three steps, with either direction equally likely.
            frame.turnWheel(random.chance(50) ? random.between(1, 3) : -random.between(1, 3));
        }
    };
    report.exitCode = run.run(script, static_cast<int>(options.frames));
    report.messageBoxes = static_cast<long>(run.messageBoxes().size());
    // framesRun holds the number of the last frame the script saw, so a value below the request
    // means the game ended by itself and a reason is owed.
    if (report.framesRun < options.frames) {
        explainEarlyEnd(report, run.messageBoxes(), quitWhileTakingBack);
    }
    return report;
}
