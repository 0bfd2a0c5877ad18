#pragma once
// snapshot's menu scene: the title screen after a number of seconds of frames.

// Whether the command line asks for the menu scene (--scene menu).
bool asksForMenuScene(int argc, char** argv);
// Parses the whole command line for the menu scene, renders it and writes the picture; returns
// the exit status (2 for a bad command line).
int runMenuScene(int argc, char** argv);
