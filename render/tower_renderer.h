#pragma once
// The tower renderer: the fixed far-to-near order, chosen by angle band, in which the cubes'
// faces go into the tower vertex buffer, and the 3D passes of the gameplay frame.

#include <cstdint>

#include "platform/gl/cube_vertex.h"
#include "platform/gl/pipeline.h"
#include "puzzle/tower.h"
#include "settings/settings.h"

enum CubeFace : int32_t {
    FACE_TOP = 0,
    FACE_FRONT = 1,
    FACE_BACK = 2,
    FACE_LEFT = 3,
    FACE_RIGHT = 4,
    FACE_BOTTOM = 5,
};

// Columns first..last in that direction.
struct ColumnRun {
    int8_t first;
    int8_t last;
};

struct DrawBand {
    float from; // closed interval of the tower's angle
    float to;
    ColumnRun runs[4];
    CubeFace faces[6];
};

constexpr int DRAW_BAND_COUNT = 11;
extern const DrawBand drawBands[DRAW_BAND_COUNT];

// Index 0..10 of the first band whose interval holds the angle; -1 when none does.
int drawBandIndex(float angle);
int32_t frontSideOf(float angle);

// The tower buffer holds the grid as it lies, every cell at a place of its own: cell (column,
// row) is TOWER_VB_VERTICES / TOWER_CELLS vertices from (column * TOWER_ROWS + row) times that,
// the first the place of its colours, then its cube's vertices in their stored face order. The
// order in which they are drawn is in the buffer's indices, one list per band: so a turn into
// another band rewrites no vertex, and a changed cell rewrites only its own.
// Writes every cell, empty or not, to its place; out must hold TOWER_VB_VERTICES vertices.
void writeTowerVertices(const TowerGrid& grid, CubeVertex* out);

// DRAW_BAND_COUNT lists of TOWER_DRAWN_VERTICES indices into the tower buffer: for each band every
// cell and face of a full tower in the band's far-to-near order. Cell k of band b's order takes
// indices b * TOWER_DRAWN_VERTICES + k * CUBE_VERTICES on.
const uint16_t* towerBandIndices();

// The stretches of the band lists the cubes of a grid are drawn with, in order: a full tower is
// one run, each empty cell splits one.
struct TowerDrawRuns {
    platform::IndexRun runs[TOWER_CELLS / 2];
    int count = 0;
};
// The runs of the angle's band for the grid; returns their triangles, 12 per cube (0, and no
// runs, when no band holds the angle).
int writeTowerDrawRuns(const TowerGrid& grid, float angle, TowerDrawRuns& out);
// The runs of the last build, which the tower passes draw.
const TowerDrawRuns& towerDrawRuns();

// What the last build of the tower buffer holds, for both screens that show a tower: the face it
// put in front, which the clicks of the next frame aim at, and the triangles the tower passes
// draw.
struct TowerBuild {
    int32_t frontSide = 0; // 0..3, the quarter of the tower facing the camera
    int triangleCount = 0; // 12 per cube; 0 draws no tower
};
const TowerBuild& towerBuild();

// The tower vertex buffer and its indices, the draw runs and the build's front side and triangles
// from the grid turned by angle (radians).
void buildTowerVertices(const TowerGrid& grid, float angle);
// No tower is drawn until the next build, which writes the whole buffer: at a tower start and a
// menu set-up.
void resetTowerBuild();

// Once a caller has switched the tracking on, a build writes only the vertices of the cells
// marked since the last build (markTowerCellChanged, after a change of that cell's colour or
// vertices: a click, a cube emptied, every frame of a drop), or all of them after
// markTowerChanged() (an undo, a new tower) and whenever the tower buffer was made anew; a build
// with no marks in the same band does nothing. With the tracking off (the default) every build
// writes the whole buffer.
void trackTowerChanges(bool enabled);
void markTowerChanged();
void markTowerCellChanged(int column, int row);

// The gameplay camera and its projection, as the last tower start set them on the device.
struct TowerTransforms {
    platform::Matrix viewMatrix{1.0f};
    platform::Matrix projectionMatrix{1.0f};
};
const TowerTransforms& towerTransforms();

// The gameplay scene's fixed camera (its aspect the display's) and the texture filter chosen,
// set at every tower start.
void setupTowerScene(const DisplayProfile& displayProfile, int32_t filtering);

// The two 3D passes of the gameplay frame, each skipped when it has nothing to draw: the tower
// buffer turned by angle in TOWER_PASS, and the particle buffer with the triangles its last fill
// wrote in PARTICLE_PASS.
void drawTowerPass(float angle);
void drawParticlePass(int particleTriangleCount);
// The main menu's tower pass: the same buffer turned by angle in MENU_TOWER_PASS.
void drawMenuTowerPass(float angle);

// The grid alone at this angle: the buffer rebuilt, then one scene on a cleared black frame with
// the tower pass and the particle pass of that many triangles. The screens compose their own frames
// from the passes, with their sprites in between; this is the frame of the tools, the benchmarks
// and the render tests.
void drawTowerScene(const TowerGrid& grid, float angle, int particleTriangleCount);
