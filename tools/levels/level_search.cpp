/*
 * Finds click sequences in two ways over the byte towers of the quick model. searchClicks goes
 * breadth first, one layer of towers per click, keeps the cheapest by distance and rebuilds the
 * sequence through parent indices. exploreClicks plays random groups of symmetric clicks and keeps
 * the outcomes that meet a goal. Both settle the tower after each click, but look at it around the
 * drop, because a sequence that spends the whole click budget must be complete before anything
 * falls. Both recognise repeated towers by hash.
 */
#include "tools/levels/level_search.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_set>

#include "tools/levels/level_model.h"

namespace {

// Far above any sum distance can reach, so it cannot be mistaken for a real cost.
constexpr int DEAD = 1 << 30;

// How far a tower is from the target: colour steps still to take plus a weight for every cube
// still to be destroyed. A column lower than its target can never grow again.
int distance(const ModelTower& tower, const LevelGrid& target) {
    int total = 0;
    for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column) {
        int have = 0;
        int want = 0;
        for (int row = 0; row < LEVEL_FILE_ROWS; ++row) {
            int colour = tower.colour[column][row];
            int goal = target[column][row];
            have += colour != 0;
            want += goal != 0;
            // Clicks only lower colours, so a cell below its goal can be put right only by another
            // cube dropping into it, and counts double. Colour 3 over goal 1 costs 2, colour 1
            // over goal 3 costs 4.
            total += colour > goal ? colour - goal : 2 * (goal - colour);
        }
        if (have < want)
            return DEAD;
        total += 2 * (have - want);
    }
    // Zero means that every cell equals the target, since each unequal cell adds at least 1.
    return total;
}

struct Node {
    ModelTower tower;
    int cost;
    int parent; // index into the previous layer
    LevelClick click;
};

uint64_t hashTower(const ModelTower& tower) {
    uint64_t hash = 1469598103934665603ull;
    // The tower is a plain array of single bytes without padding, so equal towers give equal
    // hashes.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&tower);
    for (size_t i = 0; i < sizeof tower; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

} // namespace

bool searchClicks(const LevelGrid& start, const LevelGrid& target, const SearchOptions& options,
                  std::vector<LevelClick>& clicks) {
    // layers[d] holds the towers reached after d clicks. All layers are kept until the end,
    // because the way back to the root runs through them.
    std::vector<std::vector<Node>> layers(1);
    Node root;
    modelFromGrid(start, root.tower);
    root.cost = distance(root.tower, target);
    root.parent = -1;
    layers[0].push_back(root);
    if (root.cost == 0) {
        clicks.clear();
        return true;
    }
    for (int depth = 1; depth <= options.maxClicks; ++depth) {
        const bool lastClick = depth == options.maxClicks;
        std::vector<Node> next;
        std::unordered_set<uint64_t> seen;
        // This reference holds until layers grows at the end of the round; children go into next
        // meanwhile.
        const std::vector<Node>& layer = layers.back();
        for (int p = 0; p < static_cast<int>(layer.size()); ++p) {
            for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column) {
                for (int row = 0; row < LEVEL_FILE_ROWS; ++row) {
                    if (layer[p].tower.colour[column][row] < 1)
                        continue;
                    Node child;
                    child.tower = layer[p].tower;
                    child.parent = p;
                    child.click = {column, row};
                    modelApplyRule(child.tower, column, row);
                    // The match is tested before the drop, as the last permitted click needs it.
                    // With clicks to spare, a tower that equals the target only after settling is
                    // accepted too.
                    const bool atClick = modelMatches(child.tower, target);
                    modelSettle(child.tower);
                    child.cost = distance(child.tower, target);
                    if (atClick || (child.cost == 0 && !lastClick)) {
                        // Found: walk back up the layers.
                        clicks.assign(depth, {});
                        clicks[depth - 1] = child.click;
                        int index = p;
                        // p indexes layers[depth - 1]. For depth 3 the loop reads layers[2] and
                        // then layers[1], and stops before the root, which has no click.
                        for (int d = depth - 1; d >= 1; --d) {
                            clicks[d - 1] = layers[d][index].click;
                            index = layers[d][index].parent;
                        }
                        return true;
                    }
                    // A tower with a column too low is given up for good. Of towers reached twice
                    // at the same depth, only the first is kept.
                    if (child.cost >= DEAD || !seen.insert(hashTower(child.tower)).second)
                        continue;
                    next.push_back(child);
                }
            }
        }
        if (next.empty())
            return false;
        // The cut reorders the nodes, so it has to come before the layer is stored and its
        // children record parent indices. nth_element puts the cheapest beamWidth nodes in front
        // without sorting them.
        if (static_cast<int>(next.size()) > options.beamWidth) {
            std::nth_element(next.begin(), next.begin() + options.beamWidth, next.end(),
                             [](const Node& a, const Node& b) { return a.cost < b.cost; });
            next.resize(options.beamWidth);
        }
        layers.push_back(std::move(next));
    }
    return false;
}

namespace {

int mapColumn(SymmetryKind symmetry, int generator, int column) {
    const int n = LEVEL_FILE_COLUMNS;
    switch (symmetry) {
    case SYMMETRY_MIRROR:
        // The remainder matters for column 0, which would otherwise map to 28. Columns 0 and 14
        // map to themselves, column 5 to 23.
        return (n - column) % n;
    case SYMMETRY_TURN2:
        return (column + 14) % n;
    case SYMMETRY_TURN4:
        return (column + 7) % n;
    case SYMMETRY_FULL:
        return generator == 0 ? (column + 7) % n : (n - column) % n;
    case SYMMETRY_NONE:
        break;
    }
    return column;
}

// The number of basic maps whose repetition and combination give the whole symmetry. Full symmetry
// needs the quarter turn and the mirror.
int generatorCount(SymmetryKind symmetry) {
    return symmetry == SYMMETRY_NONE ? 0 : symmetry == SYMMETRY_FULL ? 2 : 1;
}

// The columns the symmetry makes of each column, each set once.
std::vector<std::vector<int>> columnGroups(SymmetryKind symmetry) {
    std::vector<std::vector<int>> groups;
    bool seen[LEVEL_FILE_COLUMNS] = {};
    for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column) {
        if (seen[column])
            continue;
        std::vector<int> group = {column};
        seen[column] = true;
        // The group grows while it is walked, so images of images are found too. Under full
        // symmetry column 0 gives 0, 7, 14, 21, while column 1 gives eight columns: 1, 8, 27, 15,
        // 20, 6, 22, 13.
        for (size_t i = 0; i < group.size(); ++i)
            for (int g = 0; g < generatorCount(symmetry); ++g) {
                int image = mapColumn(symmetry, g, group[i]);
                if (!seen[image]) {
                    seen[image] = true;
                    group.push_back(image);
                }
            }
        groups.push_back(group);
    }
    return groups;
}

// Checking the basic maps is enough, as their combinations then hold as well. Symmetric clicks do
// not ensure a symmetric outcome: they are played one after another with a drop between, and the
// start may be uneven.
bool keepsSymmetry(const ModelTower& tower, SymmetryKind symmetry) {
    for (int g = 0; g < generatorCount(symmetry); ++g)
        for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
            for (int row = 0; row < LEVEL_FILE_ROWS; ++row)
                if (tower.colour[column][row] != tower.colour[mapColumn(symmetry, g, column)][row])
                    return false;
    return true;
}

} // namespace

std::vector<ExploreResult> exploreClicks(const LevelGrid& start, const ExploreGoal& goal,
                                         const ExploreOptions& options) {
    std::vector<ExploreResult> results;
    std::unordered_set<uint64_t> seen;
    const std::vector<std::vector<int>> groups = columnGroups(options.symmetry);
    // The same seed and options repeat the same patterns.
    std::mt19937 random(options.seed);
    ModelTower origin;
    modelFromGrid(start, origin);
    unsigned startColours = 0;
    for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
        for (int row = 0; row < LEVEL_FILE_ROWS; ++row)
            startColours |= 1u << start[column][row];

    for (int attempt = 0;
         attempt < options.tries && static_cast<int>(results.size()) < options.results; ++attempt) {
        // maxGroups must not be below minGroups, or the remainder has no valid range. Limits 1 and
        // 4 give a span of 4 and so 1 to 4 groups.
        const int span = options.maxGroups - options.minGroups + 1;
        const int groupCount = options.minGroups + static_cast<int>(random() % span);
        ModelTower tower = origin;
        std::vector<LevelClick> clicks;
        bool possible = true;
        bool lastAtClick = false;
        for (int g = 0; g < groupCount && possible; ++g) {
            const std::vector<int>& group = groups[random() % groups.size()];
            int rows[LEVEL_FILE_ROWS];
            int live = 0;
            // The row is drawn from the cubes in the group's first column; the other columns are
            // tested when their turn comes.
            for (int row = 0; row < LEVEL_FILE_ROWS; ++row)
                if (tower.colour[group[0]][row] > 0)
                    rows[live++] = row;
            if (live == 0) {
                possible = false;
                break;
            }
            const int row = rows[random() % live];
            for (int column : group) {
                // An earlier click of the group may have emptied this cell. A group that cannot be
                // completed, for want of a cube or of clicks, discards the whole attempt.
                if (tower.colour[column][row] < 1 ||
                    static_cast<int>(clicks.size()) >= options.maxClicks) {
                    possible = false;
                    break;
                }
                modelApplyRule(tower, column, row);
                ModelTower settled = tower;
                modelSettle(settled);
                // If settling moved nothing, the tower was already complete at the moment of the
                // click.
                lastAtClick = std::memcmp(&settled, &tower, sizeof tower) == 0;
                tower = settled;
                clicks.push_back({column, row});
            }
        }
        if (!possible || (static_cast<int>(clicks.size()) == options.maxClicks && !lastAtClick))
            continue;
        int cubes = 0;
        unsigned colours = startColours;
        for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
            for (int row = 0; row < LEVEL_FILE_ROWS; ++row) {
                cubes += tower.colour[column][row] != 0;
                colours |= 1u << tower.colour[column][row];
            }
        // Bit 0 stands for empty cells and is masked out. The colours must equal the goal exactly,
        // neither missing one nor adding one. The hash is inserted last, so only outcomes that
        // pass the other tests are remembered.
        if (cubes != goal.targetCubes || (colours & ~1u) != goal.colours ||
            !keepsSymmetry(tower, options.symmetry) || !seen.insert(hashTower(tower)).second)
            continue;
        ExploreResult result;
        result.clicks = clicks;
        modelToGrid(tower, result.outcome);
        results.push_back(result);
    }
    return results;
}
