/*
 * Formats one trace line per library call or injected event, such as "hvnSetUp mtFlag=1 rc=0".
 * Texts taken from records pass through appendTraceValue: it leaves a plain text bare, quotes one
 * that could be misread and writes (null) for a missing one. appendField adds the key and puts
 * kHiddenPassword in place of any text that Secrets holds. A password must be added to Secrets
 * before a line is built, because each text is checked only when its line is made.
 */
#include "trace_lines.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "record_io.h"
#include "record_kinds.h"
#include "utf.h"

namespace hvnsim {

namespace {

// Characters that would make a bare value unreadable as inventory syntax.
bool needsQuotes(char16_t c) {
    // This covers space, every C0 control, DEL, the double quote, the backslash and #.
    return c <= 0x20 || c == 0x7F || c == u'"' || c == u'\\' || c == u'#';
}

bool isPairedSurrogateAt(std::u16string_view text, std::size_t i) {
    // A high surrogate counts as paired only when a low one comes right after it, and a low one
    // only when a high one comes right before it. The index checks keep both looks within the
    // text.
    if (isHighSurrogate(text[i])) {
        return i + 1 < text.size() && isLowSurrogate(text[i + 1]);
    }
    return isLowSurrogate(text[i]) && i > 0 && isHighSurrogate(text[i - 1]);
}

bool canStayBare(std::u16string_view text) {
    // "(" would let a text pass for the "(null)" of a missing one.
    if (text.empty() || text[0] == u'(') {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (needsQuotes(c) ||
            ((isHighSurrogate(c) || isLowSurrogate(c)) && !isPairedSurrogateAt(text, i))) {
            return false;
        }
    }
    return true;
}

void appendEscape(std::string& out, const char* format, unsigned value) {
    char buffer[12];
    const int length = std::snprintf(std::data(buffer), sizeof buffer, format, value);
    if (length > 0) {
        out.append(std::data(buffer), std::min<std::size_t>(length, sizeof buffer - 1));
    }
}

void appendQuoted(std::string& out, std::u16string_view text) {
    out.push_back('"');
    // Characters are copied in runs, and a run is flushed only before an escape and at the end, so
    // a valid surrogate pair reaches appendUtf8 within one run. For the text a"b, the output is
    // "a\"b".
    std::size_t plainStart = 0;
    auto flushPlain = [&](std::size_t end) {
        appendUtf8(out, text.substr(plainStart, end - plainStart));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const char* simple = nullptr;
        switch (c) {
            case u'\\':
                simple = "\\\\";
                break;
            case u'"':
                simple = "\\\"";
                break;
            case u'\t':
                simple = "\\t";
                break;
            case u'\n':
                simple = "\\n";
                break;
            case u'\r':
                simple = "\\r";
                break;
            default:
                break;
        }
        // Tab, newline and carriage return are controls too, but their short forms win because
        // simple is tested first. Any other control, such as 0x01, becomes \x01.
        const bool control = c < 0x20 || c == 0x7F;
        const bool lone =
            (isHighSurrogate(c) || isLowSurrogate(c)) && !isPairedSurrogateAt(text, i);
        if (simple == nullptr && !control && !lone) {
            continue;
        }
        flushPlain(i);
        plainStart = i + 1;
        if (simple != nullptr) {
            out += simple;
        } else if (control) {
            appendEscape(out, "\\x%02X", c);
        } else {
            appendEscape(out, "\\u%04X", c);
        }
    }
    flushPlain(text.size());
    out.push_back('"');
}

std::string withRc(std::string line, std::int16_t rc) {
    line += " rc=";
    line += std::to_string(rc);
    return line;
}

// A null pointer becomes nullopt, which appendField prints as (null). An empty text, by contrast,
// prints as "".
std::optional<std::u16string> textAt(const hvnChar* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    return readWideText(text);
}

void appendField(std::string& out, std::string_view key, const std::optional<std::u16string>& text,
                 const Secrets& secrets) {
    out.push_back(' ');
    out += key;
    out.push_back('=');
    // A hidden text is replaced whole. The check is exact equality, so a text that only contains a
    // password is printed as it is.
    if (text && secrets.hides(*text)) {
        out += kHiddenPassword;
    } else {
        appendTraceValue(out, text ? &*text : nullptr);
    }
}

}  // namespace

void Secrets::add(std::u16string_view password) {
    // Duplicates are skipped, so adding the same password twice keeps one copy.
    if (!hides(password)) {
        passwords_.emplace_back(password);
    }
}

bool Secrets::hides(std::u16string_view text) const {
    return std::find(passwords_.begin(), passwords_.end(), text) != passwords_.end();
}

void appendTraceValue(std::string& out, const std::u16string* text) {
    if (text == nullptr) {
        out += "(null)";
    } else if (canStayBare(*text)) {
        appendUtf8(out, *text);
    } else {
        appendQuoted(out, *text);
    }
}

std::string traceGetLibraryVersion(std::int16_t rc) {
    return withRc("hvnGetLibraryVersion", rc);
}

std::string traceSetUp(std::int32_t mtFlag, std::int16_t rc) {
    return withRc("hvnSetUp mtFlag=" + std::to_string(mtFlag), rc);
}

std::string traceInitEx(const hvnSignOnRecord* signOn, hvnHandle issued, std::int16_t rc,
                        const Secrets& secrets) {
    std::string line = "hvnInitEx";
    std::optional<std::u16string> node;
    std::optional<std::u16string> admin;
    if (signOn != nullptr) {
        // Both texts are read through the pointers stored in the caller's sign-on record. A null
        // signOn leaves both fields as (null).
        node = textAt(loadAt<hvnChar*>(signOn, offsetof(hvnSignOnRecord, nodeName)));
        admin = textAt(loadAt<hvnChar*>(signOn, offsetof(hvnSignOnRecord, adminId)));
    }
    appendField(line, "node", node, secrets);
    appendField(line, "admin", admin, secrets);
    line += " handle=" + std::to_string(issued);
    return withRc(std::move(line), rc);
}

std::string traceBeginQuery(hvnHandle handle, std::int32_t type, const void* query, std::int16_t rc,
                            const Secrets& secrets) {
    std::string line =
        "hvnBeginQuery handle=" + std::to_string(handle) + " type=" + std::to_string(type);
    const std::optional<QueryKind> kind = kindOfQueryType(type);
    // kind is nullopt for an unknown type, and the second branch needs it set. With an unknown
    // type, or with a null query record, the line carries no text field.
    if (query != nullptr && kind == QueryKind::kFileSpace) {
        appendField(line, "pattern",
                    textAt(loadAt<hvnChar*>(query, offsetof(hvnFileSpaceQuery, pattern))), secrets);
    } else if (query != nullptr && kind) {
        const auto* name = loadAt<hvnObjectName*>(query, kObjectNameAt);
        std::optional<std::u16string> fs;
        if (name != nullptr) {
            // The file space name is a fixed array, so it is read with its capacity as the bound.
            fs = readWideField(name, offsetof(hvnObjectName, fsName),
                               wideChars(sizeof(hvnObjectName::fsName)));
        }
        appendField(line, "fs", fs, secrets);
    }
    return withRc(std::move(line), rc);
}

std::string traceHandleCall(std::string_view name, hvnHandle handle, std::int16_t rc) {
    return withRc(std::string(name) + " handle=" + std::to_string(handle), rc);
}

std::string traceReturnCodeText(hvnHandle handle, std::int16_t code, std::int16_t rc) {
    return withRc(
        "hvnReturnCodeText handle=" + std::to_string(handle) + " code=" + std::to_string(code), rc);
}

std::string traceTearDown(std::int32_t mtFlag, std::int16_t rc) {
    return withRc("hvnTearDown mtFlag=" + std::to_string(mtFlag), rc);
}

std::string traceSignal(std::string_view op, std::uint64_t call, std::string_view signal,
                        std::uint32_t count, std::uint32_t afterMs) {
    std::string line = "signal op=" + std::string(op) + " call=" + std::to_string(call) +
                       " sig=" + std::string(signal);
    // count is shown only when it is not 1, and after only when it is not 0, so the common case
    // stays short.
    if (count != 1) {
        line += " count=" + std::to_string(count);
    }
    if (afterMs != 0) {
        line += " after=" + std::to_string(afterMs);
    }
    return line;
}

std::string traceBlock(std::string_view op, std::uint64_t call, const std::string& fifo) {
    std::string line = "block op=" + std::string(op) + " call=" + std::to_string(call) + " fifo=";
    // The FIFO path is decoded from bytes and formatted like any other value, so a path containing
    // a space is quoted.
    const std::u16string path = wideFromBytes(fifo);
    appendTraceValue(line, &path);
    return line;
}

std::string traceDelay(std::string_view op, std::uint64_t call, std::uint32_t ms) {
    return "delay op=" + std::string(op) + " call=" + std::to_string(call) +
           " ms=" + std::to_string(ms);
}

std::string traceMask(std::string_view op, std::uint64_t call, std::string_view signal) {
    return "mask op=" + std::string(op) + " call=" + std::to_string(call) +
           " sig=" + std::string(signal);
}

std::string traceEnvironment(std::string_view name, const std::optional<std::string>& env,
                             const std::optional<std::string>& proc, const Secrets& secrets) {
    std::string line = "environ";
    const std::u16string wideName = wideFromBytes(name);
    appendField(line, "name", wideName, secrets);
    // Compared as the cmdline hook compares: as UTF-8 and byte for byte.
    for (const auto& [key, value] : {std::pair{"env", &env}, std::pair{"proc", &proc}}) {
        std::optional<std::u16string> text;
        // The value is normally shown as decoded UTF-8. The Latin-1 reading is used instead only
        // when it matches a password and the UTF-8 reading does not, so appendField hides the
        // value whichever way it was read.
        if (*value) {
            text = wideFromBytes(**value);
            if (!secrets.hides(*text) && secrets.hides(latin1ToUtf16(**value))) {
                text = latin1ToUtf16(**value);
            }
        }
        appendField(line, key, text, secrets);
    }
    return line;
}

std::string traceCommandLine(const std::vector<std::string>& arguments, const Secrets& secrets) {
    std::string line = "cmdline";
    for (const std::string& argument : arguments) {
        line.push_back(' ');
        // The caller may have decoded its arguments as UTF-8 or byte for
        // byte; a password is hidden whichever way it was read.
        const std::u16string asText = wideFromBytes(argument);
        const std::u16string asBytes = latin1ToUtf16(argument);
        if (secrets.hides(asText) || secrets.hides(asBytes)) {
            line += kHiddenPassword;
        } else if (!asText.empty() && asText[0] == u'<') {
            // Quoted, so that no argument can pass for a hidden password.
            appendQuoted(line, asText);
        } else {
            // All other arguments follow the usual rule: bare when plain, quoted otherwise.
            appendTraceValue(line, &asText);
        }
    }
    return line;
}

}  // namespace hvnsim
