/*
 * Exits with the command line's own answer or plays the game it describes.
 */
#include <cstdio>

#include "app/command_line.h"
#include "app/shell.h"

int main(int argc, char** argv) {
    const CommandLine line = parseCommandLine(argc, argv);
    const int answered = answerCommandLine(line, stdout, stderr);
    // Zero exits here too; only a negative goes on.
    if (answered >= 0) {
        return answered;
    }
    setFramesDrawn(line.draw);
    return runGame(line.demo, line.start);
}
