#pragma once
// What the snapshot scenes share: the sizes they render at, the headless screen they draw on
// and the PNG they leave.

#include <cstdint>
#include <string>
#include <vector>

#include "app/run.h"

// The resolution index of a size (640x480, 800x600, 1024x768); -1 for any other.
int resolutionOfSize(int width, int height);

// Whether the command line holds "--scene NAME".
bool asksForScene(int argc, char** argv, const char* name);

// What every scene does with its command line: its options read, its size checked, and then its
// picture taken at that size's resolution index; a fault in either ends with the scene's usage.
template <typename Options>
int runScene(int argc, char** argv, bool (*parse)(int, char**, Options&, std::string&),
             int (*usage)(const std::string&), int (*take)(const Options&, int resolution)) {
    Options options;
    std::string problem;
    if (!parse(argc, argv, options, problem)) {
        return usage(problem);
    }
    const int resolution = resolutionOfSize(options.width, options.height);
    if (resolution < 0) {
        return usage("the size must be 640x480, 800x600 or 1024x768");
    }
    return take(options, resolution);
}

// How a scene took one of its options.
enum OptionTaken { OPTION_GOOD, OPTION_BAD, OPTION_UNKNOWN };

// Reads a scene's "--name value" pairs, handing each to take(name, value); a missing value, an
// unknown name or a bad value ends the reading with the problem said. True when all were good.
template <typename Take>
bool readSceneOptions(int argc, char** argv, std::string& problem, Take take) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            problem = "missing value after " + name;
            return false;
        }
        const char* value = argv[++i];
        const OptionTaken taken = take(name, value);
        if (taken == OPTION_UNKNOWN) {
            problem = "unknown option " + name;
            return false;
        }
        if (taken == OPTION_BAD) {
            problem = "bad " + name.substr(2) + " " + value;
            return false;
        }
    }
    return true;
}

// Points SDL at its offscreen video (and its dummy audio when asked) unless the environment names
// other drivers.
void useHeadlessDrivers(bool withAudio);

// One picture from start to end. The program's own start-up: the error log, audio when asked,
// the particle systems, the settings and display profile of this size and filtering with 32-bit
// colour, no frame pacing, the window, the devices, the graphics resources and the cube
// templates; then, with the random generator seeded alike for every picture, draw(scene, run)
// over the run of those settings, the last frame read back into the PNG file out, and the release
// of all of it. Returns the exit status: 0, or 1 when a step fails, with what failed and why on
// stderr.
int takeSnapshot(int resolution, int textureFiltering, bool withAudio, const std::string& out,
                 void (*draw)(const void* scene, Run& run), const void* scene);

// For as long as it lives the tool keeps to a data folder of its own, so that no picture shows,
// or changes, the player's best scores: a scene that wants a table writes it there.
class PrivateDataFolder {
  public:
    PrivateDataFolder();
    ~PrivateDataFolder();
    PrivateDataFolder(const PrivateDataFolder&) = delete;
    PrivateDataFolder& operator=(const PrivateDataFolder&) = delete;

  private:
    std::string path_;
};

// Writes the pixels into a PNG file; false, with the reason on stderr, when it cannot.
bool writeSnapshotPng(const std::string& path, const std::vector<uint32_t>& pixels, int width,
                      int height);
