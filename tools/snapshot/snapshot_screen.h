#pragma once
// What the snapshot scenes share: the sizes they render at, the headless screen they draw on
// and the PNG they leave.

#include <cstdint>
#include <string>
#include <vector>

// The resolution index of a size (640x480, 800x600, 1024x768); -1 for any other.
int resolutionOfSize(int width, int height);

// Whether the command line holds "--scene NAME".
bool asksForScene(int argc, char** argv, const char* name);

// Points SDL at its offscreen video (and its dummy audio when asked) unless the environment names
// other drivers.
void useHeadlessDrivers(bool withAudio);

// The program's own start-up for one picture: the error log, audio when asked, the particle
// systems, the settings and display profile of this size and filtering with 32-bit colour, no
// frame pacing, the window, the devices, the graphics resources and the cube templates. On a
// failure stderr says what failed and why, and the result is false. closeSnapshotScreen is due
// either way.
bool openSnapshotScreen(int resolution, int textureFiltering, bool withAudio);
// Releases what openSnapshotScreen made, in the reverse order.
void closeSnapshotScreen();

// Writes the pixels into a PNG file; false, with the reason on stderr, when it cannot.
bool writeSnapshotPng(const std::string& path, const std::vector<uint32_t>& pixels, int width,
                      int height);
// Reads the device's last frame back and writes it into a PNG file, as writeSnapshotPng.
bool writeScreenPng(const std::string& path);
