#pragma once
// Plays the real program through the harness as a player would: a game started as NEW GAME starts
// it, then a list of steps, each run once per frame until it says it is done. Steps press keys,
// move the real pointer onto a cube's picking band or step the aim keys onto a cube, charge the
// wand and click.

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "gameplay/gameplay.h"
#include "gameplay/overlays.h"
#include "generator/tower_generator.h"
#include "menu/menu.h"
#include "puzzle/drop_slots.h"
#include "puzzle/key_aim.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle/tower.h"
#include "render/tower_renderer.h"
#include "settings/settings.h"
#include "tests/game_harness.h"
#include "tools/levels/level_file.h"

// The gameplay screen as it stands drawn once more into the frame, as the loop draws it: for a
// script that looks at a moment it has set up.
inline void drawPlayFrame(const FrameView& view) {
    beginFrame();
    drawGameplay(gameplayScreen(), currentRun().game, view);
    endFrame();
}

// The running game's counters, as a script reads them.
inline const GameCounters& gameCounters() {
    return currentRun().game.progress.counters;
}

// The face the last build put in front, which the next frame's clicks aim at.
inline int32_t frontSide() {
    return towerBuild().frontSide;
}

// Changes the running game, as a script sets a moment of play up.
template <typename Change> void changeGame(Change&& change) {
    static Game game; // too large for a script's stack frame
    game = currentRun().game;
    change(game);
    setRunningGame(game);
}

// True when the step is done; the next step starts with the next frame.
using PlayStep = std::function<bool(Frame&)>;

class Play {
  public:
    Play& then(PlayStep step) {
        steps_.push_back(std::move(step));
        return *this;
    }
    // Called after every frame from the second on, before the step due.
    Play& everyFrame(std::function<void(Frame&)> check) {
        check_ = std::move(check);
        return *this;
    }

    // The program starts in the menu and the steps lead on from there (without this the first
    // frame asks for a new game).
    Play& fromTheMenu() {
        fromTheMenu_ = true;
        return *this;
    }
    // The steps end the program themselves (EXIT, say): the window is not closed for them once
    // they are done.
    Play& endsByItself() {
        endsByItself_ = true;
        return *this;
    }

    // Runs the program. The window closes once every step is done, unless the steps end the
    // program themselves, or after maxFrames. Returns the program's exit code.
    int run(GameRun& game, int maxFrames = 8000) {
        size_t next = 0;
        bool closed = endsByItself_;
        const int code = game.run(
            [&](Frame& frame) {
                if (frame.number == 1 && !fromTheMenu_) {
                    setScreenState(STATE_NEW_GAME);
                    return;
                }
                if (check_) {
                    check_(frame);
                }
                if (next < steps_.size() && steps_[next](frame)) {
                    ++next;
                }
                if (next == steps_.size() && !closed) {
                    frame.closeWindow();
                    closed = true;
                }
            },
            maxFrames);
        stepsDone_ = next;
        return code;
    }

    // As one step of another list: the steps run one a frame from where they stand, done once
    // all are.
    bool advance(Frame& frame) {
        if (stepsDone_ < steps_.size() && steps_[stepsDone_](frame)) {
            ++stepsDone_;
        }
        return stepsDone_ == steps_.size();
    }

    bool finished() const { return stepsDone_ == steps_.size(); }
    size_t stepsDone() const { return stepsDone_; }
    size_t stepCount() const { return steps_.size(); }

  private:
    std::vector<PlayStep> steps_;
    std::function<void(Frame&)> check_;
    size_t stepsDone_ = 0;
    bool fromTheMenu_ = false;
    bool endsByItself_ = false;
};

// --- steps ---------------------------------------------------------------------------------

// The tower is in play: started, and its opening fade over.
inline PlayStep untilInPlay() {
    return [](Frame&) {
        return currentRun().GameState == STATE_PLAYING && gameplayScreen().towerReady &&
               gameplayScreen().overlays.towerFlow == FLOW_NONE;
    };
}

inline PlayStep untilTrue(std::function<bool()> condition) {
    return [condition = std::move(condition)](Frame&) { return condition(); };
}

// Waits for the frame that leaves the gameplay screen and looks at it there, before the next
// screen's first frame changes what it shares.
inline PlayStep whenLeavingPlay(std::function<void()> checks) {
    return [checks = std::move(checks)](Frame&) {
        if (currentRun().GameState == STATE_PLAYING) {
            return false;
        }
        checks();
        return true;
    };
}

// Steps made once this step is reached, from what the game holds then (the tower a run has just
// made, say), and run one a frame as a list's are.
inline PlayStep stepsMadeThen(std::function<void(Play&)> make) {
    return [make = std::move(make), made = Play{}, begun = false](Frame& frame) mutable {
        if (!begun) {
            make(made);
            begun = true;
        }
        return made.advance(frame);
    };
}

inline PlayStep frames(int count) {
    return [count, seen = 0](Frame&) mutable { return ++seen >= count; };
}

inline PlayStep act(std::function<void()> action) {
    return [action = std::move(action)](Frame&) {
        action();
        return true;
    };
}

inline PlayStep keyDown(int scancode) {
    return [scancode](Frame& frame) {
        frame.keyDown(scancode);
        return true;
    };
}

inline PlayStep keyUp(int scancode) {
    return [scancode](Frame& frame) {
        frame.keyUp(scancode);
        return true;
    };
}

// Down, held for a few frames so that the game sees it, and up again.
inline void press(Play& play, int scancode) {
    play.then(keyDown(scancode)).then(frames(3)).then(keyUp(scancode)).then(frames(3));
}

// The entry a press at the cursor would choose on the title screen: a word or a run.
inline int32_t menuEntryAtCursor() {
    const float x = currentRun().inputState.cursorFracX;
    const float y = currentRun().inputState.cursorFracY;
    return runChoiceAt(x, y, menuChoiceAt(x, y, CHOICE_NONE));
}

// The middle of an entry's hit box, as screen fractions.
inline void menuEntryMiddle(int32_t choice, float& fx, float& fy) {
    fx = choice == CHOICE_NEW_GAME ? 0.5f : 0.4977f;
    fy = choice == CHOICE_NEW_GAME ? 0.475f : 0.635f;
    if (choice == CHOICE_ENDLESS || choice == CHOICE_DAILY) {
        const MenuBox& box =
            runEntryBoxes[choice == CHOICE_ENDLESS ? RUN_ENTRY_ENDLESS : RUN_ENTRY_DAILY];
        fx = box.left + box.width / 2.0f;
        fy = box.top + box.height / 2.0f;
    }
}

// Moves the real pointer until a press there would choose the menu entry.
inline PlayStep aimAtMenuEntry(int32_t choice) {
    return [choice, wait = 0](Frame& frame) mutable {
        if (menuEntryAtCursor() == choice) {
            return true;
        }
        if (wait > 0) {
            --wait; // a motion reaches the cursor two frames after it is given
            return false;
        }
        float fx = 0.0f, fy = 0.0f;
        menuEntryMiddle(choice, fx, fy);
        frame.moveMouse(static_cast<int>(std::lround(fx * currentRun().displayProfile.screenWidth -
                                                     currentRun().inputState.cursorX)),
                        static_cast<int>(std::lround(fy * currentRun().displayProfile.screenHeight -
                                                     currentRun().inputState.cursorY)));
        wait = 2;
        return false;
    };
}

// The pointer onto the entry, and a click there with the button held for three frames.
inline void chooseInMenu(Play& play, int32_t choice) {
    play.then(aimAtMenuEntry(choice));
    play.then([](Frame& frame) {
        frame.buttonDown(SDL_BUTTON_LEFT);
        return true;
    });
    play.then(frames(3)).then([](Frame& frame) {
        frame.buttonUp(SDL_BUTTON_LEFT);
        return true;
    });
}

// The place of the cell on face side; false for a cell the face does not show.
inline bool placeOnFace(int column, int row, int side, FacePlace& place) {
    int k = column - 7 * side;
    if (side == 3 && column == 0) {
        k = 7;
    }
    if (k < 0 || k > 7 || row < 0 || row >= TOWER_ROWS) {
        return false;
    }
    place = {k, row};
    return true;
}

// Where the cursor must stand for its picking band on face side to hold the cell: the middle of
// the band, less the wand's offset.
inline bool bandCentre(int column, int row, int side, float& fracX, float& fracY) {
    FacePlace place;
    if (!placeOnFace(column, row, side, place)) {
        return false;
    }
    cursorOverPlace(place, fracX, fracY);
    return true;
}

inline bool cursorOnCell(int column, int row) {
    PickedCell cell;
    return pickCell(currentRun().inputState.cursorFracX, currentRun().inputState.cursorFracY,
                    frontSide(), cell) &&
           cell.column == column && cell.row == row;
}

// Moves the real pointer until the cursor's band is the cell's on the face in front.
inline PlayStep aimAt(int column, int row) {
    return [column, row, wait = 0](Frame& frame) mutable {
        if (cursorOnCell(column, row)) {
            return true;
        }
        if (wait > 0) {
            --wait; // a motion reaches the cursor two frames after it is given
            return false;
        }
        float fx = 0.0f, fy = 0.0f;
        if (!bandCentre(column, row, frontSide(), fx, fy)) {
            return false;
        }
        const int dx = static_cast<int>(std::lround(fx * currentRun().displayProfile.screenWidth -
                                                    currentRun().inputState.cursorX));
        const int dy = static_cast<int>(std::lround(fy * currentRun().displayProfile.screenHeight -
                                                    currentRun().inputState.cursorY));
        frame.moveMouse(dx == 0 ? (fx * currentRun().displayProfile.screenWidth >
                                           currentRun().inputState.cursorX
                                       ? 1
                                       : -1)
                                : dx,
                        dy);
        wait = 2;
        return false;
    };
}

// Holds the left button, or Space, on the aimed cube until the wand has charged and the click
// has spent a point of spirit, then lets go.
inline PlayStep clickAimed(bool bySpace = false) {
    return [bySpace, spiritBefore = -1, released = false](Frame& frame) mutable {
        if (spiritBefore < 0) {
            spiritBefore = gameCounters().spirit;
            if (bySpace) {
                frame.keyDown(SDL_SCANCODE_SPACE);
            } else {
                frame.buttonDown(SDL_BUTTON_LEFT);
            }
            return false;
        }
        if (!released && gameCounters().spirit < spiritBefore) {
            if (bySpace) {
                frame.keyUp(SDL_SCANCODE_SPACE);
            } else {
                frame.buttonUp(SDL_BUTTON_LEFT);
            }
            released = true;
            return true;
        }
        return false;
    };
}

// The aim keys' scan codes, by AimMove.
constexpr int aimKeyScancodes[AIM_MOVES] = {SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_S,
                                            SDL_SCANCODE_D};

// The first of the aim keys' moves on a shortest way from one place of the face in front to
// another, by the game's own step rule over the tower as it stands; -1 when there is none.
inline int firstAimMove(FacePlace from, FacePlace to) {
    const TowerGrid& grid = currentRun().game.tower.grid;
    int first[8][TOWER_ROWS];
    for (auto& column : first) {
        for (int& move : column) {
            move = -2; // not reached
        }
    }
    FacePlace queue[8 * TOWER_ROWS];
    int head = 0, tail = 0;
    queue[tail++] = from;
    first[from.k][from.row] = -1;
    while (head < tail) {
        const FacePlace at = queue[head++];
        for (int move = 0; move < AIM_MOVES; ++move) {
            const FacePlace next = steppedAim(grid, frontSide(), at, static_cast<AimMove>(move));
            if (first[next.k][next.row] == -2) {
                first[next.k][next.row] = first[at.k][at.row] < 0 ? move : first[at.k][at.row];
                queue[tail++] = next;
            }
        }
    }
    return first[to.k][to.row] >= 0 ? first[to.k][to.row] : -1;
}

// Steps the keys' aim onto the cell of the face in front with real presses of W, A, S and D, a
// frame each (the first press takes the aim), until the cursor's band is the cell's.
inline PlayStep aimByKeysAt(int column, int row) {
    return [column, row, held = -1, wait = 0](Frame& frame) mutable {
        if (held >= 0) {
            frame.keyUp(aimKeyScancodes[held]);
            held = -1;
            wait = 2; // the press reaches the game two frames after it is given
            return false;
        }
        if (wait > 0) {
            --wait;
            return false;
        }
        const KeyAim& aim = currentRun().game.keyAim;
        if (aim.active && cursorOnCell(column, row)) {
            return true;
        }
        // The keys step the aim only while the tower stands still.
        FacePlace to;
        if (anyDropActive(currentRun().game.drops) || gameplayScreen().turnState != TURN_NONE ||
            !placeOnFace(column, row, frontSide(), to)) {
            return false;
        }
        const int move = aim.active ? firstAimMove(aim.place, to) : AIM_DOWN;
        if (move < 0) {
            return false;
        }
        frame.keyDown(aimKeyScancodes[move]);
        held = move;
        return false;
    };
}

// How a scripted player aims and clicks: the mouse and its left button, or the aim keys and Space.
enum PlayerHand { BY_MOUSE, BY_KEYS };

inline void clickCube(Play& play, int column, int row, PlayerHand hand = BY_MOUSE) {
    if (hand == BY_KEYS) {
        play.then(aimByKeysAt(column, row)).then(clickAimed(true));
    } else {
        play.then(aimAt(column, row)).then(clickAimed());
    }
}

// Quarter turns with the arrow keys until the face is in front; each key is let go as soon as
// its turn runs.
inline PlayStep turnTo(int side) {
    return [side, pressed = 0](Frame& frame) mutable {
        if (pressed != 0) {
            if (gameplayScreen().turnState != TURN_NONE) {
                frame.keyUp(pressed);
                pressed = 0;
            }
            return false;
        }
        if (gameplayScreen().turnState != TURN_NONE) {
            return false;
        }
        if (frontSide() == side) {
            return true;
        }
        // LEFT brings the face on the right to the front.
        pressed = (side - frontSide() + 4) % 4 == 3 ? SDL_SCANCODE_RIGHT : SDL_SCANCODE_LEFT;
        frame.keyDown(pressed);
        return false;
    };
}

// A generated tower's proof as a quick player clicks it: each click from the face the generator
// counted its turns by.
inline void clickGeneratedProof(Play& play, const GeneratedTower& tower) {
    int32_t faces[GENERATED_PROOF_MOST];
    proofFaces(tower, faces);
    for (int i = 0; i < tower.proofLength; ++i) {
        play.then(turnTo(faces[i]));
        clickCube(play, tower.proof[i].column, tower.proof[i].row);
    }
}

// A level's proof as a player clicks it: the clicks of one face follow each other, and a column
// on a corner is clicked from the face it ends.
inline void clickProof(Play& play, const std::vector<LevelClick>& solution,
                       PlayerHand hand = BY_MOUSE) {
    for (const LevelClick& click : solution) {
        const int side = click.column / 7 % 4;
        play.then(turnTo(click.column % 7 == 0 && click.column > 0 ? side - 1 : side));
        clickCube(play, click.column, click.row, hand);
    }
}

// A tower of the given rows of digits (row r, column k) with its targets, as if it had just been
// built: the counters as given.
inline void loadTowerRows(const char* const (&startRows)[TOWER_ROWS],
                          const char* const (&targetRows)[TOWER_ROWS]) {
    static ColourGrid start, target;
    for (int row = 0; row < TOWER_ROWS; ++row) {
        for (int column = 0; column < TOWER_COLUMNS; ++column) {
            const char* s = startRows[row];
            const char* t = targetRows[row];
            start[column][row] = s && column < static_cast<int>(strlen(s)) ? s[column] - '0' : 0;
            target[column][row] = t && column < static_cast<int>(strlen(t)) ? t[column] - '0' : 0;
        }
    }
    changeGame([](Game& game) { loadTowerColours(game.tower, start, target); });
    markTowerChanged();
}

// One cube short of complete: the blue cube at (3, 4) wants to be black, every other slot empty.
// Loaded into the running game, it is finished with a click on (3, 4).
inline PlayStep loadOneClickTower() {
    static const char* const start[TOWER_ROWS] = {"", "", "", "", "0003000000000000000000000000",
                                                  "", "", "", "", ""};
    static const char* const target[TOWER_ROWS] = {"", "", "", "", "0001000000000000000000000000",
                                                   "", "", "", "", ""};
    return act([] { loadTowerRows(start, target); });
}
