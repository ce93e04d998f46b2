// Splits one line of inventory syntax into its directive word and its
// key=value fields. Trace lines use the same syntax, so tests read them back
// with this lexer too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hvnsim {

/// One key=value field with its value unquoted and unescaped.
struct LexedField {
    std::u16string key;
    std::u16string value;
};

/// A lexed line; an empty directive means a blank or comment-only line.
struct LexedLine {
    std::u16string directive;
    std::vector<LexedField> fields;
};

/// Lexes one decoded line; on a fault returns false with a message that names a column
/// but never repeats the line's text (a broken line may hold a password).
bool lexLine(std::u16string_view line, LexedLine& out, std::string& fault);

}  // namespace hvnsim
