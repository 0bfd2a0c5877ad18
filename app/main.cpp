#include <cstdio>

#include "app/command_line.h"
#include "app/shell.h"

int main(int argc, char** argv) {
    const int answered = answerCommandLine(parseCommandLine(argc, argv), stdout, stderr);
    return answered >= 0 ? answered : runGame();
}
