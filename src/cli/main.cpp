// nimbrel: finds the objects of a node that the server keeps under DES-56 encryption.
#include <unistd.h>

#include "cli/program.h"

int main(int argc, char** argv) {
    static nimbrel::Output console;
    nimbrel::openOutput(console, STDOUT_FILENO);
    int status = nimbrel::runProgram(argc, argv, console);
    return nimbrel::finishConsole(console, status);
}
