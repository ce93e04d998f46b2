// The terminal: a prompt that does not echo, and its width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbrel {

/// Opens the process's terminal (/dev/tty) for reading and writing; -1 when
/// it has none.
int openTerminal();

/// Closes what openTerminal opened.
void closeTerminal(int tty);

/// How a prompt ended.
struct PromptEnd {
    bool answered = false;  ///< a whole line came, its line end taken off
    int endingSignal = 0;   ///< a signal that would have ended the process came
};

/// Shows `prompt` on terminal `tty` and reads one line into `answer` with
/// the echo off. Whatever ends the prompt (the line, the end of input, an
/// error, a signal), the terminal's settings and the process's signal
/// handling are given back first. A stop signal stops the process with the
/// terminal as it was, and the prompt comes back with it; a signal that
/// ends a process is returned, for the caller to end by it.
PromptEnd promptWithoutEcho(int tty, std::string_view prompt, std::string& answer);

/// Whether descriptor `fd` is a terminal; errno is left as it was.
bool isTerminal(int fd);

/// Whether a status line can be shown on standard error: it is a terminal
/// that takes the line's control sequences.
bool statusLineOnStandardError();

/// Whether standard error may be written to without the process being
/// stopped for it: the terminal serves this process's group (it is the
/// foreground job), or it is not the process's controlling terminal at
/// all. A background job writing to its terminal is stopped (SIGTTOU) when
/// the terminal has `stty tostop`. errno is left as it was.
bool standardErrorInForeground();

/// Whether descriptors `a` and `b` are the same terminal.
bool sameTerminal(int a, int b);

/// The columns of the terminal on standard error, 0 when it does not say.
std::size_t standardErrorColumns();

}  // namespace nimbrel
