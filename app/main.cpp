#include <cstdio>

#include "app/command_line.h"
#include "app/shell.h"

int main(int argc, char** argv) {
    const CommandLine line = parseCommandLine(argc, argv);
    const int answered = answerCommandLine(line, stdout, stderr);
    return answered >= 0 ? answered : runGame(line.demo);
}
