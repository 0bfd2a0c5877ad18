/*
 * Owns seven particle systems, reached through global pointers, and drives their writing into the
 * particle vertex buffer. Creation places each system in static storage and sets its pointer;
 * release destroys it and sets the pointer back to null. A fill resets the shared cursor and
 * triangle count, locks the buffer, updates the chosen systems in order and unlocks.
 */
#include "fx/particle_systems.h"

#include <new>

#include "graphics/graphics_resources.h"

ParticleSystem* burstLeft = nullptr;
ParticleSystem* burstRight = nullptr;
ParticleSystem* burstCentre = nullptr;
ParticleSystem* burstAbove = nullptr;
ParticleSystem* burstBelow = nullptr;
ParticleSystem* menuMotes = nullptr;
ParticleSystem* towerSparkles = nullptr;

namespace {

constexpr int SYSTEM_COUNT = 7;

// Storage for the seven systems, so that their construction cannot fail for want of memory
// beyond their own element arrays.
alignas(ParticleSystem) unsigned char particleStorage[SYSTEM_COUNT][sizeof(ParticleSystem)];

// Entry i belongs with storage slot i and count i, so the three arrays must keep one order.
ParticleSystem** const particleSystems[SYSTEM_COUNT] = {
    &burstLeft, &burstRight, &burstCentre, &burstAbove, &burstBelow, &menuMotes, &towerSparkles};
const int particleCounts[SYSTEM_COUNT] = {10, 10, 10, 10, 10, 98, 30};

} // namespace

void createParticleSystems() {
    for (int i = 0; i < SYSTEM_COUNT; ++i) {
        *particleSystems[i] = new (particleStorage[i]) ParticleSystem(particleCounts[i]);
    }
}

void releaseParticleSystems() {
    for (int i = 0; i < SYSTEM_COUNT; ++i) {
        // Skipping null pointers makes a release before creation, or a second one, harmless.
        if (*particleSystems[i]) {
            (*particleSystems[i])->release();
            (*particleSystems[i])->~ParticleSystem();
            *particleSystems[i] = nullptr;
        }
    }
}

void fillParticleBuffer(ParticleSystem* const* systems, int systemCount, float seconds) {
    // Cleared ahead of the lock, so when it fails no triangles remain counted from the frame
    // before.
    particleTriangleCount = 0;
    particleVertexCursor = 0;
    void* data = nullptr;
    platform::VertexBuffer* particleVB = graphics().particleVB;
    if (particleVB &&
        platform::lockVertexBuffer(particleVB, 0, PARTICLE_VB_VERTICES * sizeof(CubeVertex), &data,
                                   platform::LOCK_DISCARD)) {
        particleVertices = static_cast<CubeVertex*>(data);
    } else {
        particleVertices = nullptr;
    }
    for (int i = 0; i < systemCount; ++i) {
        if (systems[i]) {
            systems[i]->updateAndDraw(seconds);
        }
    }
    // Set only by a successful lock; clearing it afterwards prevents writes through a pointer that
    // is no longer mapped.
    if (particleVertices) {
        platform::unlockVertexBuffer(particleVB);
        particleVertices = nullptr;
    }
}

void fillGameplayParticles(float seconds) {
    ParticleSystem* const shown[] = {towerSparkles, burstLeft,  burstRight,
                                     burstCentre,   burstAbove, burstBelow};
    fillParticleBuffer(shown, 6, seconds);
}

void fillMenuParticles(float seconds) {
    // The 98 motes take 588 vertices, just under the buffer's 600.
    ParticleSystem* const shown[] = {menuMotes};
    fillParticleBuffer(shown, 1, seconds);
}
