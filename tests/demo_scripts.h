#pragma once
// The games recorded into the demos under tests/demos/: each is played through the real program
// by real input only (the pointer onto NEW GAME, the clicks, the keys), so that its demo holds
// the whole game. tests/demos/record_demos records them again after a change to the game.

#include <cstdint>
#include <string>

class GameRun;

struct DemoScript {
    const char* name; // the demo is tests/demos/<name>.demo
    const char* what;
    int32_t size; // the settings stored for the launcher
    int32_t colors;
    int32_t filtering;
    double frameSeconds;
    uint32_t milliseconds; // the clock the seed comes from
    int maxFrames;
};

extern const DemoScript demoScripts[];
extern const int demoScriptCount;

// Plays the script's game in run, recording it into demoFile. True when the game went as the
// script meant; otherwise problem says where it stopped.
bool recordDemoScript(const DemoScript& script, GameRun& run, const std::string& demoFile,
                      std::string& problem);

// What a replay of the script must have come to once it ends.
bool demoScriptEndingHolds(const DemoScript& script, std::string& problem);
