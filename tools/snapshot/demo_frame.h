#pragma once
// snapshot --demo FILE --frame N --out FILE: plays a demo in the real program, headless, and
// writes its frame N into a PNG file.

// True when the arguments ask for a frame of a demo.
bool asksForDemoFrame(int argc, char** argv);
// Returns the exit code: 0, 1 when the demo or the picture fails, 2 for bad arguments.
int snapshotDemoFrame(int argc, char** argv);
