#pragma once
// snapshot --scene help: one page of the help screen as it is drawn over play.

// True when the arguments ask for the help scene.
bool asksForHelpScene(int argc, char** argv);

// Renders the page into its PNG; returns the exit status (2 for bad arguments).
int runHelpScene(int argc, char** argv);
