// The status line: one line on standard error (a terminal) that a run
// writes anew as it goes, each time in place of the one before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nimbrel {

/// A count in digits grouped by three, as a person reads a large one: 1,234,567.
std::string groupedDigits(std::uint64_t value);

/// Seconds as a clock shows them, each field two digits at least: 01:02:05.
std::string clockTime(std::uint64_t seconds);

/// Shows `line` in place of the status line before: back to the start of
/// the line, the text cut to one column less than the terminal has (it
/// never wraps, so the next one can take its place, however narrow the
/// terminal has become), the rest of the old one cleared. It never waits:
/// when the terminal does not take it whole now (stopped, or slow), the
/// rest is written first at the next call, and the line of a call that
/// cannot finish that rest is dropped. Nothing is written while the
/// process is a background job of the terminal, which `stty tostop` would
/// stop for it: the line never holds up the run.
void showStatusLine(std::string_view line);

/// Takes the status line away, so that what follows starts on a clean
/// line; it does not wait either. Nothing when none is shown, or while the
/// process is a background job of the terminal.
void clearStatusLine();

}  // namespace nimbrel
