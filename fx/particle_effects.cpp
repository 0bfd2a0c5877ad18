/*
 * Keeps the seven particle systems of the run and writes their squares into the shared vertex
 * buffer once per frame. createParticleSystems builds them in static storage and publishes their
 * pointers. The gameplay or menu fill then picks its systems and hands them to fillParticleBuffer,
 * which locks the buffer, lets them append one after another and unlocks it. The batch with its
 * counts outlives the fill, so that drawing can read it through particleFrame.
 */
#include "fx/particle_effects.h"

#include <new>

#include "graphics/graphics_resources.h"

namespace {

constexpr int SYSTEM_COUNT = 7;

// The seven systems of the run and what the last fill wrote.
struct Particles {
    ParticleEffects effects;
    ParticleBatch batch;
    // Storage for the seven systems, so that their construction cannot fail for want of memory
    // beyond their own element arrays.
    alignas(ParticleSystem) unsigned char storage[SYSTEM_COUNT][sizeof(ParticleSystem)] = {};
};
Particles particles;

ParticleSystem** const particleSystems[SYSTEM_COUNT] = {
    &particles.effects.burstLeft,    &particles.effects.burstRight, &particles.effects.burstCentre,
    &particles.effects.burstAbove,   &particles.effects.burstBelow, &particles.effects.menuMotes,
    &particles.effects.towerSparkles};
// Elements per system, in the order of particleSystems. Each element takes six vertices: the
// menu's 98 motes need 588 and the gameplay screen's 30 + 5 x 10 need 480, both within the
// buffer's 600.
const int particleCounts[SYSTEM_COUNT] = {10, 10, 10, 10, 10, 98, 30};

} // namespace

// Needs a release before it runs again: a second construction in the same storage would lose the
// element arrays of the first.
void createParticleSystems() {
    for (int i = 0; i < SYSTEM_COUNT; ++i) {
        *particleSystems[i] = new (particles.storage[i]) ParticleSystem(particleCounts[i]);
    }
}

void releaseParticleSystems() {
    for (int i = 0; i < SYSTEM_COUNT; ++i) {
        // The memory is static, so the destructor is called by hand in place of delete. The null
        // pointer makes a repeated release do nothing.
        if (*particleSystems[i]) {
            (*particleSystems[i])->release();
            (*particleSystems[i])->~ParticleSystem();
            *particleSystems[i] = nullptr;
        }
    }
}

const ParticleEffects& particleEffects() {
    return particles.effects;
}

#ifdef LUMENSPIRE_TEST_SEAMS
void useParticleEffects(const ParticleEffects& own) {
    particles.effects = own;
}
#endif

void fillParticleBuffer(ParticleSystem* const* systems, int systemCount, float seconds) {
    particles.batch = ParticleBatch{};
    void* data = nullptr;
    platform::VertexBuffer* particleVB = graphics().particleVB;
    if (particleVB &&
        platform::lockVertexBuffer(particleVB, 0, PARTICLE_VB_VERTICES * sizeof(CubeVertex), &data,
                                   platform::VERTEX_LOCK_REWRITE)) {
        particles.batch.particleVertices = static_cast<CubeVertex*>(data);
    } else {
        particles.batch.particleVertices = nullptr;
    }
    for (int i = 0; i < systemCount; ++i) {
        if (systems[i]) {
            systems[i]->updateAndDraw(seconds, particles.batch);
        }
    }
    if (particles.batch.particleVertices) {
        platform::unlockVertexBuffer(particleVB);
        particles.batch.particleVertices = nullptr;
    }
}

void fillGameplayParticles(float seconds) {
    ParticleSystem* const shown[] = {particles.effects.towerSparkles, particles.effects.burstLeft,
                                     particles.effects.burstRight,    particles.effects.burstCentre,
                                     particles.effects.burstAbove,    particles.effects.burstBelow};
    fillParticleBuffer(shown, 6, seconds);
}

void fillMenuParticles(float seconds) {
    ParticleSystem* const shown[] = {particles.effects.menuMotes};
    fillParticleBuffer(shown, 1, seconds);
}

const ParticleBatch& particleFrame() {
    return particles.batch;
}

void clearParticleFrame() {
    // The cursor keeps its value until the next fill resets the whole batch.
    particles.batch.particleTriangleCount = 0;
}
