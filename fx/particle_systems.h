#pragma once
// The seven particle systems of the run: the five bursts of a click, the menu's motes and the
// stars around the tower.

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
