#pragma once
// snapshot's results scene: the screen after a game, with a scripted game and table.

// Whether the command line asks for the results scene (--scene results).
bool asksForResultsScene(int argc, char** argv);
// Parses the whole command line for the results scene, renders it and writes the picture;
// returns the exit status (2 for a bad command line).
int runResultsScene(int argc, char** argv);
