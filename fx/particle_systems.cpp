#include "fx/particle_systems.h"

#include <new>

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
        if (*particleSystems[i]) {
            (*particleSystems[i])->release();
            (*particleSystems[i])->~ParticleSystem();
            *particleSystems[i] = nullptr;
        }
    }
}
