#pragma once
// Runs the real program headless (SDL's offscreen video, the dummy audio driver) with a test
// clock, scripted input per frame and the frame read back as pixels. The game's module state is
// that of one program run, so a test makes one run (CTest runs every test in a process of its own).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/demo.h"
#include "platform/os/clock.h"
#include "platform/os/message_box.h"

class GameRun;

// What a script sees after each rendered frame. Input given here reaches the game as real
// events, taken by the message queue before the next frame.
class Frame {
  public:
    int number = 0; // 1 for the first rendered frame

    void keyDown(int sdlScancode, int modifiers = 0);
    void keyUp(int sdlScancode);
    void moveMouse(int dx, int dy);
    void turnWheel(int notches);
    void buttonDown(int sdlButton);
    void buttonUp(int sdlButton);
    void closeWindow(); // the close box
    void focusGained();
    void focusLost(); // switching away from the full-screen game
    void minimise();

    // The frame just rendered, 0xAARRGGBB, top row first. Only a drawn frame has pixels: a run
    // draws nothing unless asked to (GameRun::drawEveryFrame or drawNext).
    std::vector<uint32_t> pixels(int& width, int& height) const;
    // The size of the frame's target, drawn or not.
    void size(int& width, int& height) const;
    // In a run that does not draw every frame: draws from now until the next frame is done, so
    // the script's own draws and the next frame have pixels.
    void drawNext();

  private:
    friend class GameRun;
    bool drawn_ = false;
};

// What a launcher script sees each time the launcher has shown its picture. Input given here
// reaches the launcher's window as real events. Positions are the launcher's own pixels, as its
// controls' table gives them, whatever the scale it is drawn at: an event carries the middle of
// that pixel's square in the window's units.
class LauncherFrame {
  public:
    int number = 0; // 1 for the first time the picture was shown

    void moveMouse(int x, int y);
    void buttonDown(int x, int y, int sdlButton = 1);
    void buttonUp(int x, int y, int sdlButton = 1);
    void click(int x, int y);      // the left button, down and up at one point
    void press(int32_t controlId); // a click in the middle of a control
    void keyDown(int sdlScancode, int modifiers = 0);
    void keyUp(int sdlScancode);
    void closeWindow(); // the close box

    // What the launcher's client area shows, 0xAARRGGBB, top row first.
    std::vector<uint32_t> pixels(int& width, int& height) const;
};

class GameRun {
  public:
    GameRun();
    ~GameRun();

    // Stores the three settings as the launcher would find them, and the colour marks' choice
    // when it is given (0 or 1; -1 leaves the key out, as a file of an older game does).
    void storeSettings(int32_t size, int32_t colors, int32_t filtering, int32_t colourMarks = -1);
    // Seconds each frame takes on the test clock.
    void setFrameSeconds(double seconds);
    // A run plays its frames without drawing them (each frame's update runs as ever: the rules,
    // particles, vertex data and sounds; the screens' draw steps are skipped) unless it is to draw
    // each one, for a script that looks at many frames' pixels.
    void drawEveryFrame(bool draw = true) { drawEveryFrame_ = draw; }
    // What the millisecond clock reads.
    void setMilliseconds(uint32_t milliseconds) { clock_.milliseconds = milliseconds; }
    // The local date the run finds (2026-12-19 unless set).
    void setDate(int32_t year, int32_t month, int32_t day) {
        clock_.year = year;
        clock_.month = month;
        clock_.day = day;
    }
    // Starts with a run of generated towers instead of the title screen, as --endless, --daily
    // and --tower do.
    void startWith(const TowerRun& start) { start_ = start; }

    // How the launcher is answered; without a script "start" is clicked the first time it shows.
    void setLauncherScript(std::function<void(LauncherFrame&)> script);
    // Records the run into a demo file, as --record does.
    void recordTo(const std::string& file) { demo_.recordPath = file; }
    // Plays a demo instead of the player, as --play does, with --quit-at-end unless asked not to.
    void playFrom(const std::string& file, bool quitAtEnd = true) {
        demo_.playPath = file;
        demo_.quitAtEnd = quitAtEnd;
    }
    // What the run told on standard error about its demo.
    const std::string& demoMessages() const { return demoMessages_; }

    // Runs the whole program; the script is called after every rendered frame. After maxFrames
    // frames the window is closed for it. Returns the program's exit code.
    int run(const std::function<void(Frame&)>& script, int maxFrames = 2000);

    int framesRendered() const { return framesRendered_; }
    int launcherFramesShown() const { return launcherFrames_; }
    const std::vector<platform::ShownMessageBox>& messageBoxes() const { return boxes_; }
    const std::string& folder() const { return folder_; } // the run's working directory
    std::string configFolder() const { return folder_ + "/config"; }
    // Where the run keeps its best scores ($XDG_DATA_HOME); its games end on 2026-12-19.
    std::string dataFolder() const { return folder_ + "/data"; }

  private:
    static void onFrame(void* context);
    static void onLauncherFrame(void* context);

    DemoRequest demo_;
    TowerRun start_;
    std::string demoMessages_;
    std::string folder_;
    std::string previousDirectory_;
    platform::TestClock clock_;
    std::vector<platform::ShownMessageBox> boxes_;
    const std::function<void(Frame&)>* script_ = nullptr;
    int maxFrames_ = 0;
    int framesRendered_ = 0;
    bool drawEveryFrame_ = false;
    bool closeRequested_ = false;
    std::function<void(LauncherFrame&)> launcherScript_;
    int launcherFrames_ = 0;
};
