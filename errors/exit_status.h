#pragma once
// What the program's exit status says, the same for every run and every tool that starts one.

enum ExitStatus : int {
    EXIT_STATUS_OK = 0,             // a run that ended as asked; a checked replay wholly in step
    EXIT_STATUS_FATAL = 1,          // a fatal error (a start-up step failed, the device was lost)
    EXIT_STATUS_USAGE = 2,          // the command line was wrong
    EXIT_STATUS_OUT_OF_STEP = 3,    // a checked replay left the recorded game
    EXIT_STATUS_DEMO_CUT_SHORT = 4, // a checked replay stopped before the demo's end record, or a
                                    // recording was cut short (a write failed, SIGHUP)
    EXIT_STATUS_DEMO_REFUSED = 5,   // a demo to play, or a file to record to, refused before play
};
