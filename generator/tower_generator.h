#pragma once
// Endless towers: from a 64-bit seed and a tower's place in a run, a start, a target for all four
// faces, the spirit and the time, and the clicks that prove it. The tower is designed forwards, as
// the level files are: a start of whole shapes, clicks laid in patterns that keep a symmetry, and
// the target is what they leave. Before the tower is offered its proof is played again from the
// start through the game's click rule and column drop, and a candidate whose proof does not end
// exactly at its target is dropped for the next one.
//
// Integers only, and random numbers of the generator's own: the same seed and place make the same
// tower on every machine and build. All state is in a GeneratorJob of fixed size; a job can make
// its tower whole or in slices of bounded work (stepTower), so that a tower is made during the
// frames before it is needed.

#include <cstdint>

#include "generator/generator_random.h"
#include "generator/proof_replay.h"
#include "generator/tower_run.h"
#include "generator/tower_shapes.h"
#include "generator/tower_symmetry.h"
#include "puzzle/tower.h"

constexpr int32_t GENERATED_PROOF_MOST = 64;
// Candidates a job tries before it gives up; no seed and place of the suite come near it.
constexpr int32_t GENERATOR_MOST_CANDIDATES = 200;

enum GeneratorOutcome : int32_t {
    GENERATOR_WORKING = 0, // the job has more steps to take
    GENERATOR_MADE = 1,    // the tower is proven and may be offered
    GENERATOR_GAVE_UP = 2, // no candidate held within GENERATOR_MOST_CANDIDATES: offer nothing
    GENERATOR_REFUSED = 3, // the place lies outside RUN_PLACE_FIRST..RUN_PLACE_LAST
};

// How hard the tower at a place of a run is.
struct RunDifficulty {
    int32_t faces;        // the faces the clicks work on: 1, 2 or 4
    int32_t fewestClicks; // the proof's length
    int32_t mostClicks;
    int32_t spareSpirit;     // spirit beyond the proof (one more where the proof's last click
                             // leaves cubes falling, which the game would count as out of spirit)
    int32_t secondsPerClick; // the time allowed beyond the proof's own, per click
};

RunDifficulty runDifficulty(int32_t place);

struct GeneratedTower {
    uint64_t seed = 0;
    int32_t place = 0;
    GeneratorOutcome outcome = GENERATOR_WORKING;
    int32_t candidates = 0; // candidates made, the offered one included
    ColourGrid start = {};  // [column][row], as a level's grids
    ColourGrid target = {};
    int32_t spirit = 0;
    int32_t time = 0; // clock ticks
    int32_t proofLength = 0;
    GeneratedClick proof[GENERATED_PROOF_MOST] = {};
    int32_t proofTicks = 0;   // the clock ticks the proof takes a quick hand, turns included
    uint32_t facesWorked = 0; // bit s: the target of face s differs from its start
    TowerSymmetry symmetry = SYMMETRY_FULL; // kept by the start, the target and the proof
    TowerShape shape = SHAPE_WALL;
};

enum GeneratorPhase : int32_t {
    PHASE_DESIGN = 0,  // a new candidate's plan and start
    PHASE_CLICKS = 1,  // one pattern of clicks a step
    PHASE_PROVE = 2,   // the proof played again from the start, a few clicks a step
    PHASE_REORDER = 3, // the same proof face by face, if it still holds
    PHASE_DONE = 4,
};

struct GeneratorJob {
    uint64_t seed = 0;
    int32_t place = 0;
    GeneratorPhase phase = PHASE_DONE;
    int32_t candidate = 0;
    int32_t mostCandidates = 0;
    GeneratorRandom random;
    RunDifficulty difficulty = {};
    uint32_t clickable = 0;   // bit c: column c may be clicked (its reach stays on the faces)
    int32_t attemptsLeft = 0; // patterns still to try on this candidate
    ColourGrid before = {};   // the colours before the pattern being tried
    int32_t proofStep = 0;    // the next click to play again
    ProofCheck check;         // the proof's replay
    ProofCheck sortedCheck;   // the replay of the proof face by face
    GeneratedClick sorted[GENERATED_PROOF_MOST] = {};
    ReplayTower replay;
    GeneratedTower tower;
};

// Starts the job on a tower; nothing is made until it steps. A place outside the run's range
// makes the job done at once with GENERATOR_REFUSED. A job that gives up after mostCandidates
// holds no tower: its grids are empty and its proof has no click.
void beginTower(GeneratorJob& job, uint64_t seed, int32_t place,
                int32_t mostCandidates = GENERATOR_MOST_CANDIDATES);

// One slice of the work, bounded whatever the seed: a candidate's start, one pattern of clicks,
// or a few clicks of the proof's replay. True once job.tower.outcome is final.
bool stepTower(GeneratorJob& job);

// The face in front for each click of the proof, as its clock ticks are counted: from the front
// face, the face in front while it shows the click's column, else the nearer face that does.
void proofFaces(const GeneratedTower& tower, int32_t (&faces)[GENERATED_PROOF_MOST]);

// The whole tower at once.
const GeneratedTower& generateTower(GeneratorJob& job, uint64_t seed, int32_t place);
