#include "fx/particle_system.h"

#include <new>

int particleVertexCursor = 0;
int particleTriangleCount = 0;
CubeVertex* particleVertices = nullptr;

ParticleSystem::ParticleSystem(int count) {
    elements_ = new (std::nothrow) Particle[count > 0 ? count : 0];
    count_ = elements_ ? count : 0;
}

ParticleSystem::~ParticleSystem() {
    release();
}

void ParticleSystem::release() {
    count_ = 0;
    delete[] elements_;
    elements_ = nullptr;
}

void ParticleSystem::emit(int32_t kind, float x, float y) {
    // The motion of each kind comes with the particle effects; for now a restart marks every
    // element live at the point.
    for (int i = 0; i < count_; ++i) {
        elements_[i].alive = true;
        elements_[i].kind = kind;
        elements_[i].position = {x, y};
    }
}

void ParticleSystem::updateAndDraw() {}
