#pragma once
// The particle system: fixed arrays of small textured squares that burst, drift or circle in the
// 3D scene, written once per frame into the shared particle vertex buffer.

#include <cstdint>

#include "platform/gl/cube_vertex.h"

enum ParticleKind : int32_t {
    PARTICLE_SPARK = 0, // coloured star sparks from a cube that changes colour
    PARTICLE_SHARD = 1, // white shards from a cube that vanishes
    PARTICLE_MOTE = 2,  // soft glows rising through the menu
    PARTICLE_ORBIT = 3, // stars circling the tower
};

struct ParticleVector {
    float x = 0.0f;
    float y = 0.0f;
};

struct Particle {
    bool alive = false;
    int32_t kind = PARTICLE_SPARK;
    ParticleVector position; // centre of the square on the kind's plane
    ParticleVector velocity; // units per second; the two oscillator phases of an orbiting star
    float size = 0.0f;       // half the side of the square
    float growth = 0.0f;     // size change per second; the size oscillator's phase of a star
    uint32_t colour = 0;     // 0xAARRGGBB of all six vertices
};

// One frame's writing into the particle vertex buffer, shared by every system the frame runs.
struct ParticleBatch {
    CubeVertex* particleVertices = nullptr; // the locked buffer of 600 vertices, or null
    int particleVertexCursor = 0;           // the next free vertex
    int particleTriangleCount = 0;          // triangles written so far this frame
};

class ParticleSystem {
  public:
    // A failed allocation leaves the system with no elements; it then never draws.
    explicit ParticleSystem(int count);
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Restarts every element with this kind at or around (x, y); motes and orbiting stars ignore
    // the point. An unknown kind leaves the system as it was.
    void emit(int32_t kind, float x, float y);
    // Moves every live element by one frame of the given seconds and appends its square (six
    // vertices) to the batch at its particleVertexCursor. An element that dies in this frame is
    // still drawn once. Squares that would not fit in the buffer, or with no buffer locked, are
    // moved but not written.
    void updateAndDraw(float seconds, ParticleBatch& batch);
    void release();

    int count() const { return count_; }
    const Particle* elements() const { return elements_; }

  private:
    int count_ = 0;
    Particle* elements_ = nullptr;
};
