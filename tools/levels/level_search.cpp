#include "tools/levels/level_search.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "tools/levels/level_model.h"

namespace {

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
            total += colour > goal ? colour - goal : 2 * (goal - colour);
        }
        if (have < want)
            return DEAD;
        total += 2 * (have - want);
    }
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
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&tower);
    for (size_t i = 0; i < sizeof tower; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

} // namespace

bool searchClicks(const LevelGrid& start, const LevelGrid& target, const SearchOptions& options,
                  std::vector<LevelClick>& clicks) {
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
                    const bool atClick = modelMatches(child.tower, target);
                    modelSettle(child.tower);
                    child.cost = distance(child.tower, target);
                    if (atClick || (child.cost == 0 && !lastClick)) {
                        // Found: walk back up the layers.
                        clicks.assign(depth, {});
                        clicks[depth - 1] = child.click;
                        int index = p;
                        for (int d = depth - 1; d >= 1; --d) {
                            clicks[d - 1] = layers[d][index].click;
                            index = layers[d][index].parent;
                        }
                        return true;
                    }
                    if (child.cost >= DEAD || !seen.insert(hashTower(child.tower)).second)
                        continue;
                    next.push_back(child);
                }
            }
        }
        if (next.empty())
            return false;
        if (static_cast<int>(next.size()) > options.beamWidth) {
            std::nth_element(next.begin(), next.begin() + options.beamWidth, next.end(),
                             [](const Node& a, const Node& b) { return a.cost < b.cost; });
            next.resize(options.beamWidth);
        }
        layers.push_back(std::move(next));
    }
    return false;
}
