#pragma once
// snapshot --scene gameplay: one frame of the gameplay screen from a scripted state.

// True when the arguments ask for the gameplay scene.
bool wantsGameplayScene(int argc, char** argv);

// Renders the scene into its PNG; returns the exit status (2 for bad arguments).
int snapshotGameplay(int argc, char** argv);
