#pragma once
// The particle effects of the screens: the seven systems of the run (the five bursts of a click,
// the menu's motes and the stars around the tower) and the once-a-frame fill of the particle
// vertex buffer.

#include "fx/particle_system.h"

struct ParticleEffects {
    ParticleSystem* burstLeft = nullptr;
    ParticleSystem* burstRight = nullptr;
    ParticleSystem* burstCentre = nullptr;
    ParticleSystem* burstAbove = nullptr;
    ParticleSystem* burstBelow = nullptr;
    ParticleSystem* menuMotes = nullptr;
    ParticleSystem* towerSparkles = nullptr;
};

// The seven, each null until created and after release.
const ParticleEffects& particleEffects();
#ifdef LUMENSPIRE_TEST_SEAMS
// Tests put systems of their own in place of the created ones (all null before
// createParticleSystems); they release them themselves.
void useParticleEffects(const ParticleEffects& effects);
#endif

// Creates the seven in this order; released in the same order.
void createParticleSystems();
void releaseParticleSystems();

// One frame of the given seconds: a fresh batch, the whole particle vertex buffer locked with
// discard, updateAndDraw on the given systems in order (null ones are skipped), and the unlock.
// When the buffer cannot be locked the systems still move but nothing is drawn.
void fillParticleBuffer(ParticleSystem* const* systems, int systemCount, float seconds);
// The gameplay screen's systems: the stars first, then the five bursts.
void fillGameplayParticles(float seconds);
// The menu's motes.
void fillMenuParticles(float seconds);

// What the last fill wrote, which the particle passes draw: its cursor and its triangles (the
// vertices are null once the buffer is unlocked).
const ParticleBatch& particleFrame();
// No particles are drawn until the next fill, as at a tower start and a menu set-up.
void clearParticleFrame();
