#include "render/colour_marks.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "graphics/graphics_resources.h"

namespace {

// The rows of the MARKS atlas, smallest first: a cell's width and height (the height of its
// digits) and the row's top; digit d's cell starts at (d - 1) x (width + 1).
struct MarkRow {
    int width;
    int height;
    int top;
};
constexpr MarkRow markRows[MARK_SIZE_COUNT] = {{6, 7, 0},   {6, 8, 8},    {7, 10, 17},
                                               {9, 12, 28}, {10, 15, 41}, {12, 18, 57}};

// Where a panel's tiles start in its picture, how far apart they lie and how large they are, in
// the picture's texels.
constexpr float TILE_LEFT = 15.0f;
constexpr float TILE_TOP = 22.0f;
constexpr float TILE_STEP_X = 17.0f;
constexpr float TILE_STEP_Y = 18.0f;
constexpr float TILE_WIDTH = 16.0f;
constexpr float TILE_HEIGHT = 15.0f;

// The most of a tile's height and of a cube face's a digit may take: enough to read, with the
// colour left to see around it.
constexpr float TILE_MARK_SHARE = 0.7f;
constexpr float CUBE_MARK_SHARE = 0.5f;
constexpr float CUBE_HALF_EDGE = 1.0f;

// The outward normal of each face in the tower's own frame, before it turns.
constexpr float faceNormalX[4] = {0.0f, 1.0f, 0.0f, -1.0f};
constexpr float faceNormalZ[4] = {-1.0f, 0.0f, 1.0f, 0.0f};

struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
    bool inFront = false; // before the camera; behind it nothing is drawn
};

// Through the tower's turn, the camera and the projection onto the screen's pixels.
ScreenPoint project(const platform::Matrix& worldViewProjection, float x, float y, float z,
                    const DisplayProfile& displayProfile) {
    const glm::vec4 clip = worldViewProjection * glm::vec4(x, y, z, 1.0f);
    if (clip.w <= 0.0f) {
        return {};
    }
    const float width = static_cast<float>(displayProfile.screenWidth);
    const float height = static_cast<float>(displayProfile.screenHeight);
    return {(clip.x / clip.w + 1.0f) * 0.5f * width, (1.0f - clip.y / clip.w) * 0.5f * height,
            true};
}

// How far the cube in this slot has fallen in the drops under way: a drop moves its emptied slot
// and everything above it in the column.
float fallen(const DropSlots& drops, int32_t column, int32_t row) {
    float distance = 0.0f;
    for (const DropSlot& drop : drops) {
        if (drop.active && drop.column == column && drop.row >= row) {
            distance += drop.progress;
        }
    }
    return distance;
}

// A whole-pixel corner so that every texel of the cell lands on one pixel.
MarkPlace centredOn(const platform::SpriteRect& cell, float x, float y) {
    const float width = static_cast<float>(cell.right - cell.left);
    const float height = static_cast<float>(cell.bottom - cell.top);
    return {cell, std::floor(x - width * 0.5f + 0.5f), std::floor(y - height * 0.5f + 0.5f), {}};
}

void drawPlaces(const MarkPlace (&places)[FACE_MARKS], int count) {
    platform::Texture* texture = graphics().textures[TEXTURE_MARKS];
    for (int i = 0; i < count; ++i) {
        const glm::vec2 corner(places[i].x, places[i].y);
        platform::drawSprite(graphics().spriteBatch, texture, &places[i].cell, nullptr, nullptr,
                             0.0f, &corner, 0xFFFFFFFFu);
    }
}

} // namespace

platform::SpriteRect markCell(int size, CrystalColor colour) {
    if (size < 0 || size >= MARK_SIZE_COUNT || colour < COLOUR_BLACK || colour > COLOUR_RED) {
        return {};
    }
    const MarkRow& row = markRows[size];
    const int left = (colour - 1) * (row.width + 1);
    return {left, row.top, left + row.width, row.top + row.height};
}

int markSizeFitting(float width, float height) {
    for (int size = MARK_SIZE_COUNT - 1; size >= 0; --size) {
        if (static_cast<float>(markRows[size].width) <= width &&
            static_cast<float>(markRows[size].height) <= height) {
            return size;
        }
    }
    return -1;
}

int32_t faceColumn(int32_t side, int32_t slot) {
    return (7 * side + slot) % TOWER_COLUMNS;
}

namespace {

// The marks of one face read from the grid: the cubes' present colours or their targets.
int faceMarks(const TowerGrid& grid, int32_t side, CrystalColor TowerCell::*colourOf,
              FaceMark (&out)[FACE_MARKS]) {
    int count = 0;
    if (side < 0 || side > 3) {
        return 0;
    }
    for (int32_t row = 0; row < TOWER_ROWS; ++row) {
        for (int32_t slot = 0; slot < FACE_COLUMNS; ++slot) {
            const int32_t column = faceColumn(side, slot);
            const CrystalColor colour = grid[column][row].*colourOf;
            if (colour >= COLOUR_BLACK && colour <= COLOUR_RED) {
                out[count++] = {slot, row, column, colour};
            }
        }
    }
    return count;
}

} // namespace

int faceCubeMarks(const TowerGrid& grid, int32_t side, FaceMark (&out)[FACE_MARKS]) {
    return faceMarks(grid, side, &TowerCell::colour, out);
}

int targetPictureMarks(const TowerGrid& grid, int32_t side, FaceMark (&out)[FACE_MARKS]) {
    return faceMarks(grid, side, &TowerCell::target, out);
}

MarkArea targetTileArea(int32_t slot, int32_t row, const Vector2& origin, const Vector2& scale) {
    const float left = origin.x + (TILE_LEFT + TILE_STEP_X * static_cast<float>(slot)) * scale.x;
    const float top = origin.y + (TILE_TOP + TILE_STEP_Y * static_cast<float>(row)) * scale.y;
    return {left, top, left + TILE_WIDTH * scale.x, top + TILE_HEIGHT * scale.y};
}

int placeTargetMarks(const TowerGrid& grid, int32_t side, const Vector2& origin,
                     const Vector2& scale, MarkPlace (&out)[FACE_MARKS]) {
    // However small the picture, every tile keeps a mark: the smallest is still readable.
    const int size =
        std::max(0, markSizeFitting(TILE_WIDTH * scale.x, TILE_HEIGHT * scale.y * TILE_MARK_SHARE));
    FaceMark marks[FACE_MARKS];
    const int count = targetPictureMarks(grid, side, marks);
    for (int i = 0; i < count; ++i) {
        const MarkArea tile = targetTileArea(marks[i].slot, marks[i].row, origin, scale);
        out[i] = centredOn(markCell(size, marks[i].colour), (tile.left + tile.right) * 0.5f,
                           (tile.top + tile.bottom) * 0.5f);
        out[i].area = tile;
    }
    return count;
}

int placeCubeMarks(const TowerGrid& grid, const DropSlots& drops, float angle,
                   const TowerTransforms& transforms, const DisplayProfile& displayProfile,
                   MarkPlace (&out)[FACE_MARKS]) {
    const int32_t side = frontSideOf(angle);
    const platform::Matrix worldViewProjection =
        transforms.projectionMatrix * transforms.viewMatrix * platform::matrixRotationY(angle);
    FaceMark marks[FACE_MARKS];
    const int count = faceCubeMarks(grid, side, marks);
    // One size for the whole face, from its farthest cube (the top row's), so that the digits of
    // a face do not change size from row to row.
    const CubePosition top = slotCentre(faceColumn(side, 0), 0);
    const float outX = faceNormalX[side] * CUBE_HALF_EDGE;
    const float outZ = faceNormalZ[side] * CUBE_HALF_EDGE;
    // Along the face, across the normal.
    const float alongX = -faceNormalZ[side] * CUBE_HALF_EDGE;
    const float alongZ = faceNormalX[side] * CUBE_HALF_EDGE;
    const ScreenPoint upper = project(worldViewProjection, top.x + outX, top.y + CUBE_HALF_EDGE,
                                      top.z + outZ, displayProfile);
    const ScreenPoint lower = project(worldViewProjection, top.x + outX, top.y - CUBE_HALF_EDGE,
                                      top.z + outZ, displayProfile);
    if (!upper.inFront || !lower.inFront) {
        return 0;
    }
    const float faceHeight = std::fabs(lower.y - upper.y);
    const int size = markSizeFitting(faceHeight * CUBE_MARK_SHARE, faceHeight * CUBE_MARK_SHARE);
    if (size < 0) {
        return 0;
    }
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        const CubePosition centre = slotCentre(marks[i].column, marks[i].row);
        const float x = centre.x + outX;
        const float y = centre.y - fallen(drops, marks[i].column, marks[i].row);
        const float z = centre.z + outZ;
        const ScreenPoint point = project(worldViewProjection, x, y, z, displayProfile);
        if (!point.inFront) {
            continue;
        }
        out[placed] = centredOn(markCell(size, marks[i].colour), point.x, point.y);
        // The face's outline on the screen: the box round its four projected corners.
        MarkArea& face = out[placed].area;
        face = {point.x, point.y, point.x, point.y};
        for (const float across : {-1.0f, 1.0f}) {
            for (const float up : {-CUBE_HALF_EDGE, CUBE_HALF_EDGE}) {
                const ScreenPoint corner = project(worldViewProjection, x + across * alongX, y + up,
                                                   z + across * alongZ, displayProfile);
                face.left = std::min(face.left, corner.x);
                face.right = std::max(face.right, corner.x);
                face.top = std::min(face.top, corner.y);
                face.bottom = std::max(face.bottom, corner.y);
            }
        }
        ++placed;
    }
    return placed;
}

void drawTargetMarks(const TowerGrid& grid, int32_t side, const Vector2& origin,
                     const Vector2& scale) {
    MarkPlace places[FACE_MARKS];
    drawPlaces(places, placeTargetMarks(grid, side, origin, scale, places));
}

void drawCubeMarks(const TowerGrid& grid, const DropSlots& drops, float angle,
                   const DisplayProfile& displayProfile) {
    if (towerBuild().triangleCount <= 0) {
        return; // no cubes drawn, as in the first frame of a tower
    }
    MarkPlace places[FACE_MARKS];
    drawPlaces(places,
               placeCubeMarks(grid, drops, angle, towerTransforms(), displayProfile, places));
}
