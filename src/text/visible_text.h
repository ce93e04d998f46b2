// Text shown to a person on a terminal, which a control character in it
// could steer (clear the screen, set the window's title, ring the bell):
// each one is shown as an escape instead.
#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

/// Appends `text` as UTF-8 (bytes that are not UTF-8 taken as ISO 8859-1,
/// as appendTypedAsUtf8 does) with every control character escaped: TAB,
/// LF and CR as "\t", "\n" and "\r", the others of C0, DEL and C1 as "\x"
/// and two upper-case hex digits of the character's code ("\x1B" for ESC,
/// "\x9B" for U+009B), and a backslash as "\\", so that an escape is told
/// apart from the same characters typed.
void appendVisible(std::string& out, std::string_view text);

/// `text` as appendVisible shows it.
std::string visibleText(std::string_view text);

}  // namespace nimbrel
