#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "generator/tower_code.h"
#include "generator/tower_generator.h"
#include "tests/allocation_count.h"
#include "tools/levels/level_check.h"
#include "tools/levels/level_file.h"

namespace {

GeneratorJob job; // a quarter of a megabyte: one for the whole test

LevelFile asLevel(const GeneratedTower& tower) {
    LevelFile level;
    level.spirit = tower.spirit;
    level.time = tower.time;
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            level.start[column][row] = tower.start[column][row];
            level.target[column][row] = tower.target[column][row];
        }
    }
    for (int i = 0; i < tower.proofLength; ++i) {
        level.solution.push_back({tower.proof[i].column, tower.proof[i].row});
    }
    return level;
}

// Everything that makes the tower, byte by byte in a fixed order, into one FNV-1a digest.
uint64_t digestOf(const GeneratedTower& tower) {
    uint64_t hash = 1469598103934665603ull;
    auto add = [&](int32_t value) {
        const uint32_t bits = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            hash = (hash ^ ((bits >> shift) & 0xFFu)) * 1099511628211ull;
        }
    };
    add(tower.outcome);
    add(tower.spirit);
    add(tower.time);
    add(tower.proofTicks);
    add(tower.symmetry);
    add(tower.shape);
    add(static_cast<int32_t>(tower.facesWorked));
    add(tower.proofLength);
    for (int i = 0; i < tower.proofLength; ++i) {
        add(tower.proof[i].column);
        add(tower.proof[i].row);
    }
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            add(tower.start[column][row]);
            add(tower.target[column][row]);
        }
    }
    return hash;
}

// The face picture of face s, k = 0 at its left: column 7s + k, 28 being column 0.
int faceCell(const ColourGrid& grid, int face, int k, int row) {
    return grid[(7 * face + k) % TOWER_COLUMNS][row];
}

// A face is noise when many of its cubes stand alone: no cube beside, above or below them on the
// face has their colour, nor the cube in the mirrored place of the face. Shapes, bands and the
// marks of patterned clicks leave few such cubes.
bool faceIsNoise(const ColourGrid& grid, int face) {
    int cubes = 0, alone = 0;
    for (int k = 0; k < 8; ++k) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            const int colour = faceCell(grid, face, k, row);
            if (colour == 0) {
                continue;
            }
            ++cubes;
            bool matched = faceCell(grid, face, 7 - k, row) == colour;
            const int around[4][2] = {{k - 1, row}, {k + 1, row}, {k, row - 1}, {k, row + 1}};
            for (const auto& at : around) {
                matched = matched || (at[0] >= 0 && at[0] < 8 && at[1] >= 0 && at[1] < TOWER_ROWS &&
                                      faceCell(grid, face, at[0], at[1]) == colour);
            }
            alone += !matched;
        }
    }
    return 4 * alone > cubes;
}

// The maps of each symmetry, written out here as the test's own reading of the names.
std::vector<std::pair<int, int>> mapsOf(TowerSymmetry symmetry) {
    switch (symmetry) {
    case SYMMETRY_FRONT_MIRROR:
        return {{-1, 7}};
    case SYMMETRY_CORNER_MIRROR:
        return {{-1, 0}};
    case SYMMETRY_HALF_TURN_MIRRORED:
        return {{1, 14}, {-1, 7}};
    case SYMMETRY_HALF_TURN_CORNERS:
        return {{1, 14}, {-1, 0}};
    case SYMMETRY_QUARTER_TURN:
        return {{1, 7}};
    case SYMMETRY_FULL:
        return {{1, 7}, {-1, 7}};
    default:
        return {};
    }
}

int mapped(std::pair<int, int> map, int column) {
    return ((map.first * column + map.second) % TOWER_COLUMNS + TOWER_COLUMNS) % TOWER_COLUMNS;
}

bool gridKeeps(const ColourGrid& grid, std::pair<int, int> map) {
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            if (grid[column][row] != grid[mapped(map, column)][row]) {
                return false;
            }
        }
    }
    return true;
}

bool proofKeeps(const GeneratedTower& tower, std::pair<int, int> map) {
    std::multiset<std::pair<int, int>> cells, images;
    for (int i = 0; i < tower.proofLength; ++i) {
        cells.insert({tower.proof[i].column, tower.proof[i].row});
        images.insert({mapped(map, tower.proof[i].column), tower.proof[i].row});
    }
    return cells == images;
}

struct PlaceSpan {
    int first, last;
};

TEST(TowerGenerator, EveryTowerIsSolvedByItsProofThroughTheGamesRules) {
    // Every place of a run up to where the difficulty stops rising, and a few far beyond.
    std::vector<int> places;
    for (int place = 1; place <= 30; ++place) {
        places.push_back(place);
    }
    places.insert(places.end(), {45, 100, RUN_PLACE_LAST});
    int towers = 0;
    for (int place : places) {
        const RunDifficulty difficulty = runDifficulty(place);
        for (uint64_t seed = 0; seed < 12; ++seed) {
            const uint64_t runSeed = mixBits(seed * 7919 + static_cast<uint64_t>(place));
            const GeneratedTower& tower = generateTower(job, runSeed, place);
            SCOPED_TRACE("place " + std::to_string(place) + ", code " +
                         towerCode(runSeed, place).text);
            ASSERT_EQ(tower.outcome, GENERATOR_MADE);
            EXPECT_GE(tower.proofLength, difficulty.fewestClicks);
            EXPECT_LE(tower.proofLength, difficulty.mostClicks);
            LevelFile level = asLevel(tower);
            int line = 0;
            std::string error;
            EXPECT_TRUE(checkLevelRules(level, line, error)) << error;
            // Played through the game's own click (undo, counters, cube variants) and its drops
            // frame by frame at 60 frames a second, as the level files' proofs are.
            for (const std::string& problem : checkLevelProof(level)) {
                ADD_FAILURE() << problem;
            }
            EXPECT_GE(tower.spirit, tower.proofLength);
            EXPECT_GT(tower.time, tower.proofTicks);
            ++towers;
        }
    }
    EXPECT_EQ(towers, 33 * 12);
}

TEST(TowerGenerator, DifficultyRisesWithThePlaceInTheRun) {
    const PlaceSpan spans[] = {{1, 3}, {4, 6}, {7, 12}, {13, 20}, {21, 30}};
    double lastClicks = 0.0, lastSpare = 1e9, lastTimePerClick = 1e9;
    for (const PlaceSpan& span : spans) {
        double clicks = 0.0, spare = 0.0, timePerClick = 0.0;
        int towers = 0;
        for (int place = span.first; place <= span.last; ++place) {
            for (uint64_t seed = 100; seed < 110; ++seed) {
                const GeneratedTower& tower = generateTower(job, seed, place);
                ASSERT_EQ(tower.outcome, GENERATOR_MADE);
                clicks += tower.proofLength;
                spare += tower.spirit - tower.proofLength;
                timePerClick += static_cast<double>(tower.time) / tower.proofLength;
                ++towers;
                if (place <= 3) {
                    // The front face alone: every click lies inside it.
                    for (int i = 0; i < tower.proofLength; ++i) {
                        EXPECT_GE(tower.proof[i].column, 1);
                        EXPECT_LE(tower.proof[i].column, 6);
                    }
                } else if (place >= 7) {
                    EXPECT_EQ(tower.facesWorked, 0xFu) << "place " << place;
                }
            }
        }
        clicks /= towers, spare /= towers, timePerClick /= towers;
        SCOPED_TRACE("places " + std::to_string(span.first) + "-" + std::to_string(span.last));
        EXPECT_GT(clicks, lastClicks);
        EXPECT_LE(spare, lastSpare);
        EXPECT_LT(timePerClick, lastTimePerClick);
        lastClicks = clicks, lastSpare = spare, lastTimePerClick = timePerClick;
    }
    EXPECT_LT(lastSpare, 1.0); // the last towers leave almost nothing to spare
}

TEST(TowerGenerator, TowersKeepTheSymmetryTheyClaimAndNoFaceIsNoise) {
    std::set<int> symmetries;
    for (int place = 1; place <= 30; place += 1) {
        for (uint64_t seed = 500; seed < 508; ++seed) {
            const GeneratedTower& tower = generateTower(job, seed, place);
            ASSERT_EQ(tower.outcome, GENERATOR_MADE);
            SCOPED_TRACE("place " + std::to_string(place) + ", code " +
                         towerCode(seed, place).text);
            const std::vector<std::pair<int, int>> maps = mapsOf(tower.symmetry);
            ASSERT_FALSE(maps.empty());
            for (const auto& map : maps) {
                EXPECT_TRUE(gridKeeps(tower.start, map));
                EXPECT_TRUE(gridKeeps(tower.target, map));
                EXPECT_TRUE(proofKeeps(tower, map));
            }
            for (int face = 0; face < 4; ++face) {
                EXPECT_FALSE(faceIsNoise(tower.start, face)) << "start face " << face;
                EXPECT_FALSE(faceIsNoise(tower.target, face)) << "target face " << face;
            }
            symmetries.insert(tower.symmetry);
        }
    }
    EXPECT_EQ(symmetries.size(), static_cast<size_t>(SYMMETRY_KIND_COUNT));

    // The measure finds noise where there is some: stacks of random height and colour.
    std::mt19937 random(7);
    ColourGrid noise = {};
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        const int height = 3 + static_cast<int>(random() % 6);
        for (int row = TOWER_ROWS - height; row < TOWER_ROWS; ++row) {
            noise[column][row] = 1 + static_cast<int>(random() % 5);
        }
    }
    for (int face = 0; face < 4; ++face) {
        EXPECT_TRUE(faceIsNoise(noise, face)) << "face " << face;
    }
}

TEST(TowerGenerator, TheSameSeedAndPlaceMakeTheSameTowerOnEveryBuild) {
    struct Case {
        uint64_t seed;
        int place;
        uint64_t digest;
    };
    // Made once and written down: a different tower from any of these on any machine or build
    // (another compiler, the sanitizers, another optimisation) fails here.
    const Case cases[] = {
        {1, 1, 0x6986222d7ea3310dull},
        {20250314, 1, 0x2e72d94b366e50e2ull},
        {20250314, 12, 0x55f541386134a17bull},
        {123456789, 7, 0x8bdeae26bdf239b3ull},
        {0xFFFFFFFFFFFFFFFFull, 30, 0xa1a5032fbfe85256ull},
        {987654321012345ull, RUN_PLACE_LAST, 0xbf853e1173b3246aull},
    };
    std::vector<uint64_t> digests;
    for (const Case& c : cases) {
        const uint64_t digest = digestOf(generateTower(job, c.seed, c.place));
        EXPECT_EQ(digest, c.digest)
            << "seed " << c.seed << " place " << c.place << ": 0x" << std::hex << digest;
        digests.push_back(digest);
    }
    // A job keeps nothing of the tower before: made again after the others, and by a fresh job
    // in slices, the first tower is the same.
    EXPECT_EQ(digestOf(generateTower(job, cases[0].seed, cases[0].place)), digests[0]);
    static GeneratorJob fresh;
    beginTower(fresh, cases[0].seed, cases[0].place);
    int steps = 0;
    while (!stepTower(fresh)) {
        ++steps;
    }
    EXPECT_GT(steps, 1);
    EXPECT_EQ(digestOf(fresh.tower), digests[0]);
}

TEST(TowerGenerator, MakingATowerAllocatesNothing) {
    if (!allocationsCounted) {
        GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    }
    generateTower(job, 1, 1);
    AllocationCount count;
    for (int place = 1; place <= 30; ++place) {
        generateTower(job, 77, place);
    }
    EXPECT_EQ(count.allocationsMade(), 0);
}

TEST(TowerGenerator, APlaceOutsideARunIsRefusedAndAJobThatGivesUpOffersNothing) {
    for (int place : {0, -1, RUN_PLACE_LAST + 1}) {
        EXPECT_EQ(generateTower(job, 5, place).outcome, GENERATOR_REFUSED) << place;
        EXPECT_EQ(job.tower.proofLength, 0);
    }
    // A tower whose first candidate failed, with the job allowed only one.
    uint64_t seed = 0;
    while (generateTower(job, seed, 20).candidates < 2) {
        ++seed;
        ASSERT_LT(seed, 1000u) << "every first candidate held";
    }
    beginTower(job, seed, 20, 1);
    while (!stepTower(job)) {
    }
    EXPECT_EQ(job.tower.outcome, GENERATOR_GAVE_UP);
    EXPECT_EQ(job.tower.candidates, 1);
    EXPECT_EQ(job.tower.proofLength, 0);
    EXPECT_EQ(job.tower.spirit, 0);
    int cubes = 0;
    for (const auto& column : job.tower.start) {
        for (int colour : column) {
            cubes += colour != 0;
        }
    }
    EXPECT_EQ(cubes, 0);
}

} // namespace
