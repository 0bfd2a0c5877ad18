#pragma once
// The menu's floor of mist: four stacked layers of three strips each that drift towards the
// viewer, each layer at its own speed, and jump back to the far end once they have passed
// beneath the camera.

#include "platform/gl/cube_vertex.h"

constexpr int MIST_LAYERS = 4;
constexpr int MIST_STRIPS = 3;          // per layer
constexpr int MIST_STRIP_VERTICES = 12; // two quads side by side
constexpr int MIST_LAYER_VERTICES = MIST_STRIPS * MIST_STRIP_VERTICES;
constexpr int MIST_VERTICES = MIST_LAYERS * MIST_LAYER_VERTICES; // 144, the whole buffer
constexpr int MIST_TRIANGLES = MIST_VERTICES / 3;

// Units per second towards the camera, by layer.
extern const float mistLayerSpeeds[MIST_LAYERS];

// The four layers at their starting depths.
void writeMistLayers(CubeVertex* out);
// One frame of drift over the 144 vertices: every strip moves towards the camera, or, once its
// near edge has passed -150, goes back to the far end without moving in that frame.
void scrollMist(CubeVertex* vertices, float seconds);

// The mist vertex buffer filled from the starting depths (at every menu set-up), and scrolled by
// one frame (once per menu frame). The mist as it is drawn is kept in mist.cpp and written whole
// into the buffer, so that the buffer is never read back.
void fillMistBuffer();
void animateMist(float seconds);
