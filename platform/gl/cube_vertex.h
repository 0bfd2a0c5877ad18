#pragma once
// The one vertex layout of the game: position, ARGB diffuse colour, one texture coordinate pair.

#include <cstdint>

struct CubeVertex {
    float x, y, z;
    uint32_t diffuse; // 0xAARRGGBB; alpha is the vertex's opacity
    float u, v;
};
static_assert(sizeof(CubeVertex) == 24);
