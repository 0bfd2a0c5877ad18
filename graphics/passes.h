#pragma once
// The passes the screens draw their 3D scenes with, named by what they draw. Each holds every
// state its draw depends on, so no pass leans on what another left behind. The 3D scenes sample
// their textures with the filter the player chose (withSceneFilter).

#include <cstdint>

#include "platform/gl/pipeline.h"

// Black linear fog from 50 to 70 units deep: the far side of the gameplay tower fades out.
inline constexpr platform::Fog GAMEPLAY_FOG{true, 0xFF000000u, 50.0f, 70.0f};

// The gameplay tower: translucent cubes seen from both sides, drawn far to near with their depth
// written, the frame behind weighted by each cube's own colour.
inline constexpr platform::Pass TOWER_PASS{
    .depthTest = true,
    .depthWrite = true,
    .cull = platform::CULL_NONE,
    .blend = {true, platform::BLEND_SRC_ALPHA, platform::BLEND_SRC_COLOR},
    .fog = GAMEPLAY_FOG,
};

// The gameplay's particles, added on: tested against the tower's depth, but they do not hide
// each other.
inline constexpr platform::Pass PARTICLE_PASS{
    .depthTest = true,
    .depthWrite = false,
    .cull = platform::CULL_NONE,
    .blend = {true, platform::BLEND_ONE, platform::BLEND_ONE},
    .fog = GAMEPLAY_FOG,
};

// The menu's mist floor, added onto the backdrop and seen from both sides; the menu has no fog.
inline constexpr platform::Pass MENU_MIST_PASS{
    .depthTest = true,
    .depthWrite = true,
    .cull = platform::CULL_NONE,
    .blend = {true, platform::BLEND_ONE, platform::BLEND_ONE},
};

// The menu tower: only the faces turned to the camera, with the gameplay's blend factors
// exchanged.
inline constexpr platform::Pass MENU_TOWER_PASS{
    .depthTest = true,
    .depthWrite = true,
    .cull = platform::CULL_COUNTER_CLOCKWISE,
    .blend = {true, platform::BLEND_SRC_COLOR, platform::BLEND_SRC_ALPHA},
};

// The menu's motes, added on; unlike the gameplay's particles they hide each other by depth.
// They all face the camera, so the tower's culling, which they keep, removes none of them.
inline constexpr platform::Pass MENU_MOTE_PASS{
    .depthTest = true,
    .depthWrite = true,
    .cull = platform::CULL_COUNTER_CLOCKWISE,
    .blend = {true, platform::BLEND_ONE, platform::BLEND_ONE},
};

// Taken when a 3D scene is set up: linear for 2, nearest for 0, 1 and any other value.
void chooseSceneFilter(int32_t filtering);
// The pass with the filter chosen for the scene.
platform::Pass withSceneFilter(platform::Pass pass);
