/*
 * Builds the cube vertices and sets out the tower as a closed ring of 28 columns and 10 rows.
 * buildCubeTemplates prepares one vertex set per colour and variant in the shared templates; it
 * has to run before a tower is loaded or a cube placed or recoloured, because they copy from
 * there. loadTowerColours fills the grid: placeCube copies a template around the origin,
 * slotCentre gives the offset, and the moved corners are also kept as rest positions. Later
 * recolorCube changes a cube's look without moving it, and towerIsComplete compares colours with
 * targets.
 */
#include "puzzle/tower.h"

#include "platform/os/random.h"

namespace {

CubeTemplates templates;

// Placeholders held in the diffuse field of the base data until convertTemplate replaces them with
// real colours. The two must differ from each other, or tinted and white corners could not be told
// apart.
constexpr uint32_t MARK_TINTED = 0x0000000F;
constexpr uint32_t MARK_WHITE = 0x000000F0;
constexpr uint32_t WHITE_SHADE = 0xAFFFFFFF;

// Indexed by colour; entry 0 is a filler, since 0 means an empty slot and has no template.
constexpr uint32_t colourTint[9] = {0,          0xBF808080, 0xBF914C93, 0xBF4B528C, 0xBF4E8B93,
                                    0xBF51925D, 0xBF808080, 0xBF977D53, 0xBF975959};

// Row 0 of the crystal atlas (red); every other colour lies a whole number of rows below.
constexpr float ROW_VMIN = 0.001953125f;
// Rows and tiles are 0.125 apart, and each range stops 1/512 short of both edges: 0.125 -
// 0.001953125 = 0.123046875.
constexpr float ROW_VMAX = 0.123046875f;
constexpr float ATLAS_ROW = 0.125f;

enum Tile { TILE_A, TILE_B, TILE_C };
constexpr float tileUMin[3] = {0.001953125f, 0.126953125f, 0.251953125f};
constexpr float tileUMax[3] = {0.123046875f, 0.248046875f, 0.373046875f};

struct Corner {
    float x, y, z;
    bool tinted;
};

// P0..P3 of each face in the order top, front, back, left, right, bottom.
constexpr Corner faceCorners[6][4] = {
    {{-1, 1, -1, true}, {-1, 1, 1, true}, {1, 1, -1, false}, {1, 1, 1, false}},
    {{-1, -1, -1, false}, {-1, 1, -1, true}, {1, -1, -1, true}, {1, 1, -1, false}},
    {{1, -1, 1, true}, {1, 1, 1, false}, {-1, -1, 1, false}, {-1, 1, 1, true}},
    {{-1, -1, 1, false}, {-1, 1, 1, true}, {-1, -1, -1, false}, {-1, 1, -1, true}},
    {{1, -1, -1, true}, {1, 1, -1, false}, {1, -1, 1, true}, {1, 1, 1, false}},
    {{-1, -1, 1, false}, {-1, -1, -1, false}, {1, -1, 1, true}, {1, -1, -1, true}},
};

// The atlas tile of one face and whether its picture is given a quarter turn. In each variant
// below, opposite faces look the same.
struct FaceLook {
    Tile tile;
    bool turned;
};

// [variant][face]
constexpr FaceLook variantLooks[4][6] = {
    {{TILE_C, false},
     {TILE_A, false},
     {TILE_A, false},
     {TILE_B, false},
     {TILE_B, false},
     {TILE_C, false}},
    {{TILE_C, false},
     {TILE_B, false},
     {TILE_B, false},
     {TILE_A, false},
     {TILE_A, false},
     {TILE_C, false}},
    {{TILE_B, true},
     {TILE_A, true},
     {TILE_A, true},
     {TILE_C, true},
     {TILE_C, true},
     {TILE_B, true}},
    {{TILE_A, false},
     {TILE_C, false},
     {TILE_C, false},
     {TILE_B, true},
     {TILE_B, true},
     {TILE_A, false}},
};

// Two triangles per face, clockwise from outside.
constexpr int faceOrder[6] = {0, 1, 2, 1, 3, 2};

// Writes the 36 vertices of a cube around the origin, with red's texture row and the marks in
// place of colours. The corner positions do not depend on the variant; only the texture
// coordinates do.
void writeBaseVariant(int variant, CubeTemplate& base) {
    for (int face = 0; face < 6; ++face) {
        const FaceLook look = variantLooks[variant][face];
        const float umin = tileUMin[look.tile];
        const float umax = tileUMax[look.tile];
        float u[4], v[4];
        // Turned, u runs from P0 to P1 and v from P0 to P2; otherwise u runs from P0 to P2 and v
        // from P1 to P0. This rotates the picture without mirroring it.
        if (look.turned) {
            u[0] = umin, v[0] = ROW_VMIN;
            u[1] = umax, v[1] = ROW_VMIN;
            u[2] = umin, v[2] = ROW_VMAX;
            u[3] = umax, v[3] = ROW_VMAX;
        } else {
            u[0] = umin, v[0] = ROW_VMAX;
            u[1] = umin, v[1] = ROW_VMIN;
            u[2] = umax, v[2] = ROW_VMAX;
            u[3] = umax, v[3] = ROW_VMIN;
        }
        for (int i = 0; i < 6; ++i) {
            const int p = faceOrder[i];
            const Corner& corner = faceCorners[face][p];
            base.vertices[face * 6 + i] = {
                corner.x, corner.y, corner.z, corner.tinted ? MARK_TINTED : MARK_WHITE, u[p], v[p]};
        }
    }
}

// May run only once on each copy of the base data, because the row offset is added to v. For the
// colour just below red the offset is 0.125, so v runs from 0.126953125 to 0.248046875; for red it
// is 0.
void convertTemplate(CrystalColor colour, CubeTemplate& cube) {
    const float rowOffset = static_cast<float>(COLOUR_RED - colour) * ATLAS_ROW;
    for (CubeVertex& vertex : cube.vertices) {
        vertex.v += rowOffset;
        if (vertex.diffuse == MARK_TINTED) {
            vertex.diffuse = colourTint[colour];
        } else if (vertex.diffuse == MARK_WHITE) {
            vertex.diffuse = WHITE_SHADE;
        }
    }
}

bool validColour(CrystalColor colour) {
    return colour >= COLOUR_BLACK && colour <= COLOUR_RED;
}

// Here each column belongs to one side only, so the sides hold 8, 6, 8 and 6 columns, unlike the
// eight overlapping columns per face used in picking. The last entry is the end of side 3.
constexpr int sideFirstColumn[5] = {0, 8, 14, 22, 28};

} // namespace

// Four lines of seven make the 28 columns. A column left out would be filled with zeros and so
// become empty slots.
const ColourGrid menuTowerGrid = {
#define MENU_COLUMN                                                                                \
    { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }
    MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN,
    MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN,
    MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN,
    MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN, MENU_COLUMN,
#undef MENU_COLUMN
};

void buildCubeTemplates() {
    // The red templates hold the base data while it is copied, and are converted last.
    for (int variant = 0; variant < CUBE_VARIANTS; ++variant) {
        writeBaseVariant(variant, templates[COLOUR_RED][variant]);
    }
    // Were red converted before this loop, the copies would hold finished colours instead of
    // marks, and every colour would keep red's tint.
    for (CrystalColor colour = COLOUR_BLACK; colour < COLOUR_RED; ++colour) {
        for (int variant = 0; variant < CUBE_VARIANTS; ++variant) {
            templates[colour][variant] = templates[COLOUR_RED][variant];
            convertTemplate(colour, templates[colour][variant]);
        }
    }
    for (int variant = 0; variant < CUBE_VARIANTS; ++variant) {
        convertTemplate(COLOUR_RED, templates[COLOUR_RED][variant]);
    }
}

const CubeTemplates& cubeTemplates() {
    return templates;
}

// Overwrites whole vertices with a cube around the origin, so the caller has to move it to its
// slot. An invalid colour leaves the vertices alone and uses up no random draw.
void placeCube(CrystalColor colour, CubeVertex (&vertices)[CUBE_VERTICES]) {
    if (!validColour(colour)) {
        return;
    }
    const CubeTemplate& cube = templates[colour][platform::nextRandom() % CUBE_VARIANTS];
    for (int i = 0; i < CUBE_VERTICES; ++i) {
        vertices[i] = cube.vertices[i];
    }
}

// Leaves x, y and z alone, so the cube stays wherever it has been moved. The new variant is drawn
// afresh and may be the same as the old one.
void recolorCube(CrystalColor colour, CubeVertex (&vertices)[CUBE_VERTICES]) {
    if (!validColour(colour)) {
        return;
    }
    const CubeTemplate& cube = templates[colour][platform::nextRandom() % CUBE_VARIANTS];
    for (int i = 0; i < CUBE_VERTICES; ++i) {
        vertices[i].diffuse = cube.vertices[i].diffuse;
        vertices[i].u = cube.vertices[i].u;
        vertices[i].v = cube.vertices[i].v;
    }
}

// Walks around the ring: x rises along z = -7.525, z rises along x = 7.525, then x falls and z
// falls on the other two sides. Column 0 in row 0 stands at (-7.525, 5, -7.525), and rows go
// downward. The column is not range-checked.
CubePosition slotCentre(int column, int row) {
    const float y = 5.0f - CUBE_PITCH * static_cast<float>(row);
    if (column < 8) {
        return {-7.525f + CUBE_PITCH * static_cast<float>(column), y, -7.525f};
    }
    if (column < 14) {
        return {7.525f, y, -5.375f + CUBE_PITCH * static_cast<float>(column - 8)};
    }
    if (column < 22) {
        return {7.525f - CUBE_PITCH * static_cast<float>(column - 14), y, 7.525f};
    }
    return {-7.525f, y, 5.375f - CUBE_PITCH * static_cast<float>(column - 22)};
}

void loadTowerColours(Tower& tower, const ColourGrid& start, const ColourGrid& target) {
    // Slots without a start cube are skipped below, so colours left from an earlier tower would
    // survive without this.
    for (auto& column : tower.grid) {
        for (TowerCell& cell : column) {
            cell.colour = 0;
            cell.target = 0;
        }
    }
    // Side by side, then row by row: the order decides which random variant each cube gets.
    for (int side = 0; side < 4; ++side) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            for (int column = sideFirstColumn[side]; column < sideFirstColumn[side + 1]; ++column) {
                const CrystalColor colour = start[column][row];
                if (!validColour(colour)) {
                    // 0, or not a cube colour: the slot stays empty. Its rest positions are
                    // still set, so that no later restore can ever place a cube elsewhere.
                    const CubePosition centre = slotCentre(column, row);
                    for (int i = 0; i < CUBE_VERTICES; ++i) {
                        // Any template would do here, as the corner positions are the same in all
                        // of them.
                        const CubeVertex& corner = templates[COLOUR_RED][0].vertices[i];
                        tower.restPositions[column][row][i] = {
                            corner.x + centre.x, corner.y + centre.y, corner.z + centre.z};
                    }
                    continue;
                }
                TowerCell& cell = tower.grid[column][row];
                cell.colour = colour;
                // Copied only where a cube starts. An empty slot keeps target 0 and so counts as
                // done from the beginning.
                cell.target = target[column][row];
                placeCube(colour, cell.vertices);
                const CubePosition centre = slotCentre(column, row);
                for (int i = 0; i < CUBE_VERTICES; ++i) {
                    CubeVertex& vertex = cell.vertices[i];
                    vertex.x += centre.x;
                    vertex.y += centre.y;
                    vertex.z += centre.z;
                    tower.restPositions[column][row][i] = {vertex.x, vertex.y, vertex.z};
                }
            }
        }
    }
}

// Empty slots match as 0 against 0, and a cube with target 0 has to be destroyed before the tower
// counts as complete. A cube lowered past its target keeps the result false.
bool towerIsComplete(const TowerGrid& grid) {
    for (const auto& column : grid) {
        for (const TowerCell& cell : column) {
            if (cell.colour != cell.target) {
                return false;
            }
        }
    }
    return true;
}
