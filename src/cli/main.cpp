// nimbrel: finds the objects of a node that the server keeps under DES-56 encryption.
#include <unistd.h>

#include <cerrno>

#include "cli/program.h"
#include "cli/standard_streams.h"

int main(int argc, char** argv) {
    static nimbrel::Output console;
    const bool consoleOpen = nimbrel::prepareStandardStreams();
    nimbrel::openOutput(console, STDOUT_FILENO);
    if (!consoleOpen) {
        // The run goes on for its detail files; the status says the report was lost.
        console.error = EBADF;
    }
    int status = nimbrel::runProgram(argc, argv, console);
    return nimbrel::finishRun(console, status);
}
