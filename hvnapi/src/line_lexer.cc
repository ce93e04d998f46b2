/*
 * Turns one decoded UTF-16 line into a directive word and a list of key=value fields. lexLine
 * walks the line left to right: blanks are skipped, a '#' outside a quoted value ends the line,
 * the first bare run becomes the directive and every later run must be key=value. A value is
 * either a bare run or quoted text, which readQuoted unescapes, with readHex and parseDigits
 * decoding the numeric escapes. Every fault message comes from atColumn, so it names a 1-based
 * column and no text from the line.
 */
#include "line_lexer.h"

#include "numbers.h"
#include "utf.h"

namespace hvnsim {

namespace {

// Carriage return counts as a blank, so a line that still ends in CR lexes the same as one without
// it.
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

// A bare run (directive, key or unquoted value) stops at a blank or at '#', which starts a comment
// even with no blank before it, so "a=b#c" gives the value "b".
bool endsBareRun(char16_t c) {
    return isBlank(c) || c == u'#';
}

// Columns are reported from 1: index 0 gives "at column 1".
std::string atColumn(std::string_view what, std::size_t index) {
    return std::string(what) + " at column " + std::to_string(index + 1);
}

// Reads `digits` hex digits at `pos`; false when they are missing or bad.
bool readHex(std::u16string_view line, std::size_t pos, std::size_t digits, char32_t& value) {
    // The subtraction cannot wrap: the caller only steps past two characters it has checked exist,
    // so pos is at most the line size here.
    if (line.size() - pos < digits) {
        return false;
    }
    // At most 8 digits: the value fits, and is checked against U+10FFFF after.
    const std::optional<std::uint64_t> read = parseDigits(line.substr(pos, digits), 16);
    if (!read) {
        return false;
    }
    // With at most eight hex digits the value is at most 0xFFFFFFFF, below the 2^33 cap of
    // parseDigits, so the cast to char32_t loses nothing.
    value = static_cast<char32_t>(*read);
    return true;
}

// Reads a quoted value whose opening quote is at `pos`; leaves `pos` past the
// closing quote.
bool readQuoted(std::u16string_view line, std::size_t& pos, std::u16string& value,
                std::string& fault) {
    // Kept for the unterminated-value fault, which points at the opening quote rather than at the
    // end of the line.
    const std::size_t opening = pos;
    ++pos;
    while (pos < line.size() && line[pos] != u'"') {
        if (line[pos] != u'\\') {
            value.push_back(line[pos++]);
            continue;
        }
        const std::size_t escape = pos;
        // A backslash as the last character has no escape letter after it.
        if (pos + 1 >= line.size()) {
            fault = atColumn("bad escape", escape);
            return false;
        }
        const char16_t kind = line[pos + 1];
        // pos now points at the first hex digit, if any; the single-letter escapes continue the
        // loop from here.
        pos += 2;
        std::size_t digits = 0;
        // The five single-letter escapes push their character and continue; x, u and U set how
        // many hex digits follow: two, four or eight.
        switch (kind) {
            case u'\\':
                value.push_back(u'\\');
                continue;
            case u'"':
                value.push_back(u'"');
                continue;
            case u't':
                value.push_back(u'\t');
                continue;
            case u'n':
                value.push_back(u'\n');
                continue;
            case u'r':
                value.push_back(u'\r');
                continue;
            case u'x':
                digits = 2;
                break;
            case u'u':
                digits = 4;
                break;
            case u'U':
                digits = 8;
                break;
            default:
                fault = atColumn("bad escape", escape);
                return false;
        }
        char32_t cp = 0;
        if (!readHex(line, pos, digits, cp)) {
            fault = atColumn("bad escape", escape);
            return false;
        }
        pos += digits;
        if (cp == 0) {
            fault = atColumn("NUL character in a value", escape);
            return false;
        }
        // \u may name a lone surrogate on purpose (tests of callers that
        // must survive broken wide text); \U stands for whole characters.
        if (digits == 8 && (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
            fault = atColumn("bad escape", escape);
            return false;
        }
        appendCodePoint(value, cp);
    }
    // Leaving the loop at the end of the line means no closing quote was seen.
    if (pos >= line.size()) {
        fault = atColumn("unterminated quoted value", opening);
        return false;
    }
    ++pos;
    // The closing quote must be followed by the end of the line, a blank or '#'; a="b"c is refused
    // at the column of c.
    if (pos < line.size() && !endsBareRun(line[pos])) {
        fault = atColumn("text after closing quote", pos);
        return false;
    }
    return true;
}

}  // namespace

// out is reset first, so it never keeps fields from an earlier line, though a false return may
// leave it partly filled.
bool lexLine(std::u16string_view line, LexedLine& out, std::string& fault) {
    out = LexedLine{};
    std::size_t pos = 0;
    bool first = true;
    while (true) {
        while (pos < line.size() && isBlank(line[pos])) {
            ++pos;
        }
        // An empty or comment-only line returns true with an empty directive; after fields, the
        // same check ends the line normally.
        if (pos >= line.size() || line[pos] == u'#') {
            return true;
        }
        const std::size_t start = pos;
        // The first run is the directive and may not contain '=' or '"', so a line that starts
        // with key=value is refused at the key's column.
        if (first) {
            while (pos < line.size() && !endsBareRun(line[pos])) {
                if (line[pos] == u'=' || line[pos] == u'"') {
                    fault = atColumn("expected a directive word", start);
                    return false;
                }
                ++pos;
            }
            out.directive.assign(line.substr(start, pos - start));
            first = false;
            continue;
        }
        // A later run is scanned up to '=', '"', a blank or '#'; stopping on anything but '='
        // means the run was no key=value pair, e.g. a second bare word.
        while (pos < line.size() && !endsBareRun(line[pos]) && line[pos] != u'=' &&
               line[pos] != u'"') {
            ++pos;
        }
        if (pos >= line.size() || line[pos] != u'=') {
            fault = atColumn("expected key=value", start);
            return false;
        }
        // A run that starts with '=' has an empty key, as in " =x".
        if (pos == start) {
            fault = atColumn("missing key", start);
            return false;
        }
        LexedField field;
        field.key.assign(line.substr(start, pos - start));
        ++pos;
        // A quoted value is read by readQuoted, which leaves pos just past the closing quote;
        // otherwise the bare run up to a blank or '#' is taken, and a quote inside it is refused.
        if (pos < line.size() && line[pos] == u'"') {
            if (!readQuoted(line, pos, field.value, fault)) {
                return false;
            }
        } else {
            const std::size_t valueStart = pos;
            while (pos < line.size() && !endsBareRun(line[pos])) {
                if (line[pos] == u'"') {
                    fault = atColumn("quote inside a bare value", pos);
                    return false;
                }
                ++pos;
            }
            // An empty bare value, as in "k=" at the end of the line or "k= x", is reported at the
            // key's column.
            if (pos == valueStart) {
                fault = atColumn("missing value", start);
                return false;
            }
            field.value.assign(line.substr(valueStart, pos - valueStart));
        }
        // Keys are not checked for repeats here; every field is kept, in line order.
        out.fields.push_back(std::move(field));
    }
}

}  // namespace hvnsim
