/* Runs a command and writes its peak resident memory, in KiB, to a file.
 *
 *   nimbrel_peak_launcher PEAKFILE PROGRAM ARG...
 *
 * The kernel counts into a process's peak the pages of the process that
 * forked it: a program started straight from the test process would report
 * at least the test process's own size. Started from this small launcher,
 * it reports its own. The launcher ends as the command ended: with its exit
 * status, or by the same signal. It is built without sanitizers, so that it
 * stays small in every build. */
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fputs("usage: nimbrel_peak_launcher PEAKFILE PROGRAM ARG...\n", stderr);
        return 125;
    }
    pid_t pid = fork();
    if (pid < 0) {
        return 125;
    }
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) {
        return 125;
    }
    FILE* peak = fopen(argv[1], "w");
    if (peak == NULL) {
        return 125;
    }
    fprintf(peak, "%ld\n", usage.ru_maxrss);
    if (fclose(peak) != 0) {
        return 125;
    }
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        kill(getpid(), WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
