#pragma once
// The seven particle systems of the run: the five bursts of a click, the menu's motes and the
// stars around the tower; and the once-a-frame fill of the particle vertex buffer.

#include "fx/particle_system.h"

// Null until created and after release.
extern ParticleSystem* burstLeft;
extern ParticleSystem* burstRight;
extern ParticleSystem* burstCentre;
extern ParticleSystem* burstAbove;
extern ParticleSystem* burstBelow;
extern ParticleSystem* menuMotes;
extern ParticleSystem* towerSparkles;

// Creates the seven in this order; released in the same order.
void createParticleSystems();
void releaseParticleSystems();

// One frame of the given seconds: resets particleVertexCursor and particleTriangleCount, locks the
// whole particle vertex buffer with discard, runs updateAndDraw on the given systems in order
// (null ones are skipped) and unlocks. When the buffer cannot be locked the systems still move but
// nothing is drawn.
void fillParticleBuffer(ParticleSystem* const* systems, int systemCount, float seconds);
// The gameplay screen's systems: the stars first, then the five bursts.
void fillGameplayParticles(float seconds);
// The menu's motes.
void fillMenuParticles(float seconds);
