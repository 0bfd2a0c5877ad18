/*
 * Keeps seven particle systems in static storage and refills the shared particle vertex buffer
 * once per frame. Creation builds each system in its own slot and publishes it through the effects
 * struct, from which the fill functions pick the systems of their screen. A fill resets the batch,
 * lets the systems write through it, and leaves the triangle count behind for the draw pass.
 */
#include "fx/particle_effects.h"

#include <new>

#include "graphics/graphics_resources.h"

namespace {

ParticleEffects effects;
ParticleBatch batch;

constexpr int SYSTEM_COUNT = 7;

// Storage for the seven systems, so that their construction cannot fail for want of memory
// beyond their own element arrays.
alignas(ParticleSystem) unsigned char particleStorage[SYSTEM_COUNT][sizeof(ParticleSystem)];

// Shares its index with particleStorage and particleCounts, so a change of order or length must be
// made in all three.
ParticleSystem** const particleSystems[SYSTEM_COUNT] = {
    &effects.burstLeft,  &effects.burstRight, &effects.burstCentre,  &effects.burstAbove,
    &effects.burstBelow, &effects.menuMotes,  &effects.towerSparkles};
const int particleCounts[SYSTEM_COUNT] = {10, 10, 10, 10, 10, 98, 30};

} // namespace

void createParticleSystems() {
    // Needs a release before any second call: building over live systems would leak their element
    // arrays.
    for (int i = 0; i < SYSTEM_COUNT; ++i) {
        *particleSystems[i] = new (particleStorage[i]) ParticleSystem(particleCounts[i]);
    }
}

void releaseParticleSystems() {
    for (int i = 0; i < SYSTEM_COUNT; ++i) {
        // The systems live in static storage, so the destructor is called by hand and delete must
        // not be used.
        if (*particleSystems[i]) {
            (*particleSystems[i])->release();
            (*particleSystems[i])->~ParticleSystem();
            *particleSystems[i] = nullptr;
        }
    }
}

const ParticleEffects& particleEffects() {
    return effects;
}

void useParticleEffects(const ParticleEffects& own) {
    effects = own;
}

void fillParticleBuffer(ParticleSystem* const* systems, int systemCount, float seconds) {
    // Reset before the lock is tried, so a failed lock leaves zero triangles to draw rather than
    // last frame's count.
    batch = ParticleBatch{};
    void* data = nullptr;
    platform::VertexBuffer* particleVB = graphics().particleVB;
    if (particleVB &&
        platform::lockVertexBuffer(particleVB, 0, PARTICLE_VB_VERTICES * sizeof(CubeVertex), &data,
                                   platform::LOCK_DISCARD)) {
        batch.particleVertices = static_cast<CubeVertex*>(data);
    } else {
        batch.particleVertices = nullptr;
    }
    for (int i = 0; i < systemCount; ++i) {
        if (systems[i]) {
            systems[i]->updateAndDraw(seconds, batch);
        }
    }
    // Non-null only after a successful lock, which pairs each unlock with its lock.
    if (batch.particleVertices) {
        platform::unlockVertexBuffer(particleVB);
        batch.particleVertices = nullptr;
    }
}

void fillGameplayParticles(float seconds) {
    // 30 stars and five bursts of 10 need at most 80 * 6 = 480 of the 600 vertices.
    ParticleSystem* const shown[] = {effects.towerSparkles, effects.burstLeft,  effects.burstRight,
                                     effects.burstCentre,   effects.burstAbove, effects.burstBelow};
    fillParticleBuffer(shown, 6, seconds);
}

void fillMenuParticles(float seconds) {
    ParticleSystem* const shown[] = {effects.menuMotes};
    fillParticleBuffer(shown, 1, seconds);
}

const ParticleBatch& particleFrame() {
    return batch;
}

void clearParticleFrame() {
    batch.particleTriangleCount = 0;
}
