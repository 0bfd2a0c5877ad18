#pragma once
// The particle system: fixed arrays of small textured squares that burst, drift or circle in the
// 3D scene, written once per frame into the shared particle vertex buffer.

#include <cstdint>

#include "platform/cube_vertex.h"

enum ParticleKind : int32_t {
    PARTICLE_SPARK = 0,
    PARTICLE_SHARD = 1,
    PARTICLE_MOTE = 2,
    PARTICLE_ORBIT = 3,
};

struct ParticleVector {
    float x = 0.0f;
    float y = 0.0f;
};

struct Particle {
    bool alive = false;
    int32_t kind = PARTICLE_SPARK;
    ParticleVector position;
    ParticleVector velocity;
    float size = 0.0f;
    float growth = 0.0f;
    uint32_t colour = 0;
};

class ParticleSystem {
  public:
    explicit ParticleSystem(int count);
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    void emit(int32_t kind, float x, float y);
    void updateAndDraw();
    void release();

    int count() const { return count_; }
    const Particle* elements() const { return elements_; }

  private:
    int count_ = 0;
    Particle* elements_ = nullptr;
};

// Shared by every system during one frame.
extern int particleVertexCursor;
extern int particleTriangleCount;
extern CubeVertex* particleVertices; // the locked particle vertex buffer, 600 vertices
