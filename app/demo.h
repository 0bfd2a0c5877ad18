#pragma once
// Recording a game into a demo file and playing one back in the running program. The loop calls
// in at the three places where a run meets the world: the frame clock, the input poll and the
// end of each pass; start-up asks for the settings and the seed.

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/run.h"

struct DemoRequest {
    std::string recordPath; // record the game into this file
    std::string playPath;   // play this demo instead of the player
    bool quitAtEnd = false; // end the program when the demo ends, instead of going to the menu
    std::FILE* messages = nullptr; // where problems are told; standard error when null
};

// Before anything else starts: checks the path to record into (a file there is neither emptied
// nor made before the game's first frame), or reads and checks the demo to play. False when the
// demo or the path is refused; the reason has been told.
bool openDemo(const DemoRequest& request);
// When a demo is played: puts its settings in place of the launcher's and returns true.
bool takeDemoSettings(Settings& settings);
// The generator's seed: the demo's when one is played; otherwise the live one, which a recording
// starts its file with, beside the settings of the run. The same for the run of generated towers
// the game starts with and the seed of the day it starts on: a replay puts the demo's in their
// place, a recording keeps them.
uint32_t demoSeed(uint32_t liveSeed, const Settings& settings, TowerRun& start, uint64_t& day);

// A replay puts the recorded frame time in place of the one just measured. A replay that ends
// here gives the live input back to the run and goes on from the menu.
void takeDemoFrameTime(Run& run);
// A replay puts the recorded input in place of the live input just polled; a live ESC ends it.
void takeDemoInput(Run& run);
// Records the pass just run, or checks it against the demo and ends the replay after its last
// frame.
void endDemoPass(Run& run);

// Ends the replay where it stands, as the program itself asks (no word is said), and the run.
void stopReplay();
// Writes what is left of a recording and closes the file; tells a replay that was ended from
// outside (or by the game's own end) before the demo's end.
void closeDemo(const Run& run);
// The process must end at once (the display is gone): the recording is written out with its end
// record and closed, and where it stands is told.
void saveRecordingAtOnce();
// For a replay asked to end the program: the exit status that says how it went (a status of
// errors/exit_status.h: in step to the end record, out of step, or cut short). Else 0.
int demoExitCode();

// How the last replay went.
struct DemoReport {
    uint32_t framesPlayed = 0;
    uint32_t checksInStep = 0; // digests of the game state that agreed with the demo
    uint32_t outOfStepAt = 0;  // the frame whose digest first differed; 0 when none did
};
DemoReport demoReport();

bool demoPlaying();
bool demoRecording();
