#include "generator/tower_generator.h"

namespace {

constexpr int32_t PROOF_CLICKS_PER_STEP = 16;
constexpr int32_t PATTERNS_PER_CANDIDATE = 40;
constexpr int32_t FEWEST_TARGET_CUBES = 24;

// The pace of a quick hand, in milliseconds, from which the clock ticks of a proof are counted.
constexpr int32_t CLICK_MS = 600;         // onto the cube, and the wand's five charge steps
constexpr int32_t DROP_MS = 200;          // a drop of one row: 2.15 units at 14 a second
constexpr int32_t QUARTER_TURN_MS = 1700; // a quarter turn at one radian a second
constexpr int32_t TICK_MS = 300;          // the clock ticks once 0.3 s have run

constexpr int32_t TIME_STEP = 30; // allowances in whole steps, as the levels' are
constexpr int32_t LEAST_TIME = 180;

// A pattern of clicks: cells relative to its anchor, the rows counted at the moment of each click.
struct ClickPattern {
    int32_t count;
    int32_t columns[3];
    int32_t rows[3];
};

constexpr ClickPattern PATTERNS[] = {
    {1, {0}, {0}},             // one cube
    {2, {0, 1}, {0, 0}},       // a pair side by side
    {2, {0, 2}, {0, 0}},       // a pair with a cube between
    {2, {0, 0}, {0, 2}},       // one over the other, a cube between
    {2, {0, 1}, {0, 1}},       // a step down
    {2, {0, 1}, {1, 0}},       // a step up
    {3, {0, 1, 2}, {0, 0, 0}}, // three in a row
};
constexpr int32_t PATTERN_COUNT = static_cast<int32_t>(sizeof PATTERNS / sizeof PATTERNS[0]);

constexpr uint32_t columnsOf(int32_t first, int32_t last) {
    uint32_t bits = 0;
    for (int32_t column = first; column <= last; ++column) {
        bits |= 1u << (column % TOWER_COLUMNS);
    }
    return bits;
}

// The face a column stands on; a corner column also ends the face before it.
int32_t faceOf(int32_t column) {
    return column / 7 % 4;
}

bool faceShows(int32_t face, int32_t column) {
    const int32_t k = column - 7 * face;
    return (k >= 0 && k <= 7) || (face == 3 && column == 0);
}

int32_t quarterTurns(int32_t from, int32_t to) {
    const int32_t way = (to - from + 4) % 4;
    return way == 3 ? 1 : way;
}

int32_t proofTurns(const GeneratedTower& tower) {
    int32_t faces[GENERATED_PROOF_MOST];
    proofFaces(tower, faces);
    int32_t turns = 0;
    for (int32_t i = 0, face = 0; i < tower.proofLength; face = faces[i++]) {
        turns += quarterTurns(face, faces[i]);
    }
    return turns;
}

// Cubes of a face that match none of their neighbours on the face nor the cube in the mirrored
// place of the face: what noise is made of. A face of shapes has few.
int32_t lonelyCubes(const ColourGrid& grid, int32_t face, int32_t& cubes) {
    auto at = [&](int32_t k, int32_t row) {
        return k < 0 || k > 7 || row < 0 || row >= TOWER_ROWS ? -1 : grid[(7 * face + k) % 28][row];
    };
    int32_t lonely = 0;
    cubes = 0;
    for (int32_t k = 0; k <= 7; ++k) {
        for (int32_t row = 0; row < TOWER_ROWS; ++row) {
            const CrystalColor colour = at(k, row);
            if (colour <= 0) {
                continue;
            }
            ++cubes;
            if (at(k - 1, row) != colour && at(k + 1, row) != colour && at(k, row - 1) != colour &&
                at(k, row + 1) != colour && at(7 - k, row) != colour) {
                ++lonely;
            }
        }
    }
    return lonely;
}

bool looksDesigned(const ColourGrid& target) {
    int32_t total = 0;
    for (int32_t face = 0; face < 4; ++face) {
        int32_t cubes = 0;
        const int32_t lonely = lonelyCubes(target, face, cubes);
        if (4 * lonely > cubes) {
            return false;
        }
    }
    for (const auto& column : target) {
        for (const CrystalColor colour : column) {
            total += colour > 0;
        }
    }
    return total >= FEWEST_TARGET_CUBES;
}

void chooseSymmetry(GeneratorJob& job) {
    GeneratedTower& tower = job.tower;
    switch (job.difficulty.faces) {
    case 1:
        // The front face alone; its corners would reach round to the faces beside it.
        tower.symmetry = SYMMETRY_FRONT_MIRROR;
        job.clickable = columnsOf(1, 6);
        return;
    case 2:
        if (drawChance(job.random, 50)) {
            tower.symmetry = SYMMETRY_HALF_TURN_MIRRORED; // the front and the back
            job.clickable = columnsOf(1, 6) | columnsOf(15, 20);
        } else {
            tower.symmetry = SYMMETRY_CORNER_MIRROR; // the front and the face on its left
            job.clickable = columnsOf(22, 27) | columnsOf(0, 6);
        }
        return;
    default:
        break;
    }
    job.clickable = columnsOf(0, TOWER_COLUMNS - 1);
    if (job.place < 11) {
        tower.symmetry = SYMMETRY_FULL;
    } else if (job.place < 15) {
        static constexpr TowerSymmetry MIDDLE[] = {SYMMETRY_FULL, SYMMETRY_QUARTER_TURN,
                                                   SYMMETRY_HALF_TURN_MIRRORED};
        tower.symmetry = MIDDLE[drawBelow(job.random, 3)];
    } else {
        static constexpr TowerSymmetry LATE[] = {
            SYMMETRY_FULL, SYMMETRY_QUARTER_TURN, SYMMETRY_HALF_TURN_MIRRORED,
            SYMMETRY_HALF_TURN_CORNERS, SYMMETRY_CORNER_MIRROR};
        tower.symmetry = LATE[drawBelow(job.random, 5)];
    }
}

void startCandidate(GeneratorJob& job) {
    GeneratedTower& tower = job.tower;
    if (job.candidate >= job.mostCandidates) {
        const int32_t tried = job.candidate;
        tower = GeneratedTower{};
        tower.seed = job.seed;
        tower.place = job.place;
        tower.candidates = tried;
        tower.outcome = GENERATOR_GAVE_UP;
        job.phase = PHASE_DONE;
        return;
    }
    ++job.candidate;
    tower.candidates = job.candidate;
    job.random.state = mixBits(job.seed) ^ mixBits((static_cast<uint64_t>(job.place) << 32) |
                                                   static_cast<uint64_t>(job.candidate));
    chooseSymmetry(job);
    tower.shape = designStart(job.random, tower.symmetry, tower.start);
    tower.proofLength = 0;
    loadReplayTower(job.replay, tower.start, tower.start);
    job.attemptsLeft = PATTERNS_PER_CANDIDATE;
    job.phase = PHASE_CLICKS;
}

int32_t topRow(const TowerGrid& grid, int32_t column) {
    for (int32_t row = 0; row < TOWER_ROWS; ++row) {
        if (grid[column][row].colour > 0) {
            return row;
        }
    }
    return TOWER_ROWS;
}

// One pattern and its images under the symmetry, played on the candidate; kept only if every
// click finds a cube and the tower still keeps the symmetry.
void tryPattern(GeneratorJob& job) {
    GeneratedTower& tower = job.tower;
    const ClickPattern& pattern = PATTERNS[drawBelow(job.random, PATTERN_COUNT)];
    int32_t clickable[TOWER_COLUMNS];
    int32_t clickableCount = 0;
    for (int32_t column = 0; column < TOWER_COLUMNS; ++column) {
        if (job.clickable & (1u << column)) {
            clickable[clickableCount++] = column;
        }
    }
    const int32_t anchor = clickable[drawBelow(job.random, clickableCount)];
    for (int32_t i = 0; i < pattern.count; ++i) {
        if ((job.clickable & (1u << ((anchor + pattern.columns[i]) % TOWER_COLUMNS))) == 0) {
            return;
        }
    }
    const int32_t top = topRow(job.replay.grid, anchor);
    if (top >= TOWER_ROWS) {
        return;
    }
    // Mostly near the top, where a player looks first.
    const int32_t deepest = TOWER_ROWS - top < 4 ? TOWER_ROWS - top : 4;
    const int32_t row = top + drawBelow(job.random, deepest);

    GeneratedClick clicks[GENERATED_PROOF_MOST];
    int32_t count = 0;
    const SymmetryMaps maps = symmetryMaps(tower.symmetry);
    for (int32_t m = 0; m < maps.count; ++m) {
        for (int32_t i = 0; i < pattern.count; ++i) {
            const GeneratedClick click = {
                mapColumn(maps.maps[m], (anchor + pattern.columns[i]) % TOWER_COLUMNS),
                row + pattern.rows[i]};
            bool again = false;
            for (int32_t j = 0; j < count; ++j) {
                again = again || (clicks[j].column == click.column && clicks[j].row == click.row);
            }
            if (again) {
                continue; // a cell on the mirror's line is its own image
            }
            if (click.row >= TOWER_ROWS ||
                tower.proofLength + count + 1 > job.difficulty.mostClicks) {
                return;
            }
            clicks[count++] = click;
        }
    }

    readReplayColours(job.replay, job.before);
    for (int32_t i = 0; i < count; ++i) {
        if (!replayClick(job.replay, clicks[i]).played) {
            writeReplayColours(job.replay, job.before);
            return;
        }
    }
    if (!keepsSymmetry(job.replay.grid, maps)) {
        writeReplayColours(job.replay, job.before);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        tower.proof[tower.proofLength++] = clicks[i];
    }
}

void stepClicks(GeneratorJob& job) {
    GeneratedTower& tower = job.tower;
    if (tower.proofLength < job.difficulty.fewestClicks) {
        if (job.attemptsLeft-- <= 0) {
            job.phase = PHASE_DESIGN; // this start would not take enough clicks
            return;
        }
        tryPattern(job);
        return;
    }
    readReplayColours(job.replay, tower.target);
    if (!looksDesigned(tower.target)) {
        job.phase = PHASE_DESIGN;
        return;
    }
    job.check = startProofCheck(job.replay, tower.start, tower.target);
    job.proofStep = 0;
    job.phase = PHASE_PROVE;
}

// Plays the next clicks of proof; true once all are played.
bool playProofSlice(GeneratorJob& job, const GeneratedClick* proof, ProofCheck& check) {
    const int32_t length = job.tower.proofLength;
    for (int32_t played = 0; played < PROOF_CLICKS_PER_STEP && job.proofStep < length; ++played) {
        const int32_t i = job.proofStep++;
        noteProofClick(check, replayClick(job.replay, proof[i]), i, length);
        if (check.missedClick >= 0) {
            job.proofStep = length;
        }
    }
    return job.proofStep >= length;
}

void finishTower(GeneratorJob& job) {
    GeneratedTower& tower = job.tower;
    const int32_t ms = tower.proofLength * CLICK_MS + job.check.dropFrames * DROP_MS +
                       proofTurns(tower) * QUARTER_TURN_MS;
    tower.proofTicks = (ms + TICK_MS - 1) / TICK_MS;
    // A last click that leaves cubes falling ends the tower only once they land; with no spirit
    // left the game counts the tower lost before that.
    const int32_t spare = job.difficulty.spareSpirit > 0 || job.check.completeAtLastClick
                              ? job.difficulty.spareSpirit
                              : 1;
    tower.spirit = tower.proofLength + spare;
    const int32_t thinking = tower.proofLength * job.difficulty.secondsPerClick * 1000 / TICK_MS;
    int32_t time = (tower.proofTicks + thinking + TIME_STEP - 1) / TIME_STEP * TIME_STEP;
    tower.time = time < LEAST_TIME ? LEAST_TIME : time;
    tower.facesWorked = 0;
    for (int32_t column = 0; column < TOWER_COLUMNS; ++column) {
        for (int32_t row = 0; row < TOWER_ROWS; ++row) {
            if (tower.start[column][row] != tower.target[column][row]) {
                const int32_t face = faceOf(column);
                tower.facesWorked |= 1u << face;
                if (column % 7 == 0) {
                    tower.facesWorked |= 1u << ((face + 3) % 4);
                }
            }
        }
    }
    tower.outcome = GENERATOR_MADE;
    job.phase = PHASE_DONE;
}

// The proof face by face into job.sorted, the faces in their order round the tower and each
// face's clicks in their own: a player turns less. True when that changes the order; the sorted
// proof is kept only if it still proves the tower.
bool sortProofByFace(GeneratorJob& job) {
    const GeneratedTower& tower = job.tower;
    int32_t count = 0;
    for (int32_t face = 0; face < 4; ++face) {
        for (int32_t i = 0; i < tower.proofLength; ++i) {
            if (faceOf(tower.proof[i].column) == face) {
                job.sorted[count++] = tower.proof[i];
            }
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        if (job.sorted[i].column != tower.proof[i].column ||
            job.sorted[i].row != tower.proof[i].row) {
            return true;
        }
    }
    return false;
}

} // namespace

void proofFaces(const GeneratedTower& tower, int32_t (&faces)[GENERATED_PROOF_MOST]) {
    int32_t face = 0;
    for (int32_t i = 0; i < tower.proofLength && i < GENERATED_PROOF_MOST; ++i) {
        const int32_t column = tower.proof[i].column;
        if (!faceShows(face, column)) {
            const int32_t own = faceOf(column);
            const int32_t other = (own + 3) % 4; // the face of which the column is the right corner
            face = faceShows(other, column) && quarterTurns(face, other) < quarterTurns(face, own)
                       ? other
                       : own;
        }
        faces[i] = face;
    }
}

RunDifficulty runDifficulty(int32_t place) {
    switch (place) {
    case 1:
        return {1, 4, 6, 5, 20};
    case 2:
        return {1, 6, 8, 4, 18};
    case 3:
        return {1, 6, 10, 4, 16};
    case 4:
        return {2, 8, 12, 3, 15};
    case 5:
        return {2, 10, 14, 3, 14};
    case 6:
        return {2, 12, 16, 3, 13};
    default:
        break;
    }
    const int32_t later = place - 7;
    const int32_t fewest = 12 + 2 * later < 40 ? 12 + 2 * later : 40;
    const int32_t spare = 3 - later / 4 > 0 ? 3 - later / 4 : 0;
    const int32_t seconds = 12 - later / 2 > 6 ? 12 - later / 2 : 6;
    return {4, fewest, fewest + 8, spare, seconds};
}

void beginTower(GeneratorJob& job, uint64_t seed, int32_t place, int32_t mostCandidates) {
    job.seed = seed;
    job.place = place;
    job.candidate = 0;
    job.mostCandidates = mostCandidates;
    job.tower = GeneratedTower{};
    job.tower.seed = seed;
    job.tower.place = place;
    if (place < RUN_PLACE_FIRST || place > RUN_PLACE_LAST) {
        job.tower.outcome = GENERATOR_REFUSED;
        job.phase = PHASE_DONE;
        return;
    }
    job.difficulty = runDifficulty(place);
    job.phase = PHASE_DESIGN;
}

bool stepTower(GeneratorJob& job) {
    switch (job.phase) {
    case PHASE_DESIGN:
        startCandidate(job);
        break;
    case PHASE_CLICKS:
        stepClicks(job);
        break;
    case PHASE_PROVE:
        if (playProofSlice(job, job.tower.proof, job.check)) {
            if (!proofHolds(job.check, job.tower.proofLength)) {
                job.phase = PHASE_DESIGN;
            } else if (sortProofByFace(job)) {
                job.sortedCheck = startProofCheck(job.replay, job.tower.start, job.tower.target);
                job.proofStep = 0;
                job.phase = PHASE_REORDER;
            } else {
                finishTower(job);
            }
        }
        break;
    case PHASE_REORDER:
        if (playProofSlice(job, job.sorted, job.sortedCheck)) {
            if (proofHolds(job.sortedCheck, job.tower.proofLength)) {
                for (int32_t i = 0; i < job.tower.proofLength; ++i) {
                    job.tower.proof[i] = job.sorted[i];
                }
                job.check = job.sortedCheck;
            }
            finishTower(job);
        }
        break;
    case PHASE_DONE:
        break;
    }
    return job.phase == PHASE_DONE;
}

const GeneratedTower& generateTower(GeneratorJob& job, uint64_t seed, int32_t place) {
    beginTower(job, seed, place);
    while (!stepTower(job)) {
    }
    return job.tower;
}
