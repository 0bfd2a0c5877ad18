#pragma once
// Colour marks: a digit on every cube of the face turned to the player and on every tile of the
// target picture, telling its step on the colour ladder without its colour (1 black up to 8 red,
// so a click takes two from the cube clicked and one from each neighbour). The digits come from
// the MARKS atlas in six sizes, 7 to 18 pixels high, and are drawn unscaled, pixel for pixel: on a
// tile the largest that takes at most 0.7 of its height (the smallest when none does), on the
// cubes the largest within half the face's height at the screen's size. A digit is its strokes
// alone, so the colour shows around them.

#include <cstdint>

#include "platform/gl/sprite.h"
#include "puzzle/drop_slots.h"
#include "puzzle/tower.h"
#include "render/tower_renderer.h"
#include "settings/settings.h"

constexpr int MARK_SIZE_COUNT = 6;
constexpr int FACE_COLUMNS = 8;
constexpr int FACE_MARKS = FACE_COLUMNS * TOWER_ROWS;

// The MARKS atlas cell of a colour's digit (1..8) in a size 0 (smallest) .. 5; an empty
// rectangle for anything else.
platform::SpriteRect markCell(int size, CrystalColor colour);
// The largest size whose cells fit within width x height pixels; -1 when none does.
int markSizeFitting(float width, float height);

// One mark of a face: its place in the face (slot 0..7 from the left, row 0..9 from the top), the
// tower column it stands for and the colour it tells.
struct FaceMark {
    int32_t slot = 0;
    int32_t row = 0;
    int32_t column = 0;
    CrystalColor colour = 0;
};

// The tower columns of face side 0..3, left to right (the corner columns belong to two faces).
int32_t faceColumn(int32_t side, int32_t slot);

// The cubes of face side, each with its present colour, top to bottom and left to right in each
// row; empty slots carry none. Returns how many were written.
int faceCubeMarks(const TowerGrid& grid, int32_t side, FaceMark (&out)[FACE_MARKS]);
// The tiles of the target picture of face side: every slot whose target is a colour.
int targetPictureMarks(const TowerGrid& grid, int32_t side, FaceMark (&out)[FACE_MARKS]);

// A rectangle of the screen in pixels, right and bottom exclusive.
struct MarkArea {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// A mark on the screen: the atlas cell, its top-left pixel and what it stands on (the tile, or
// the box round the cube's outer face).
struct MarkPlace {
    platform::SpriteRect cell;
    float x = 0.0f;
    float y = 0.0f;
    MarkArea area;
};

// Where the tile of a face's slot and row lies in the target picture drawn at origin and scale.
MarkArea targetTileArea(int32_t slot, int32_t row, const Vector2& origin, const Vector2& scale);

// The target picture's marks for the picture of side drawn with its top-left corner at origin
// (pixels) and scaled by scale, as the gameplay screen draws its panels. Returns the count.
int placeTargetMarks(const TowerGrid& grid, int32_t side, const Vector2& origin,
                     const Vector2& scale, MarkPlace (&out)[FACE_MARKS]);
// The cube marks of the face in front at angle, seen through the gameplay camera, on the centre
// of each cube's outer face; cubes falling in a drop carry theirs down with them.
int placeCubeMarks(const TowerGrid& grid, const DropSlots& drops, float angle,
                   const TowerTransforms& transforms, const DisplayProfile& displayProfile,
                   MarkPlace (&out)[FACE_MARKS]);

// Inside an open sprite batch: the marks of a tower as the gameplay screen shows it, the cubes'
// only once the tower buffer holds them.
void drawTargetMarks(const TowerGrid& grid, int32_t side, const Vector2& origin,
                     const Vector2& scale);
void drawCubeMarks(const TowerGrid& grid, const DropSlots& drops, float angle,
                   const DisplayProfile& displayProfile);
