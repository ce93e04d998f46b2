/*
 * Turns inventory text into an Inventory line by line, stopping at the first faulty line and
 * reporting its number and message. parseInventory strips a leading UTF-8 byte order mark, splits
 * the text on '\n' and hands each line to parseLine. parseLine refuses NUL and invalid UTF-8,
 * lexes the line and dispatches on its directive word. ParserState carries the inventory and the
 * current node and file space from line to line. So "filespace" must follow a "node", while
 * "backup", "archive" and "bulk" must follow a "filespace", and each attaches to the latest one.
 * The per-call rule directives share readCallRule and addCallRule, which refuse a second rule of
 * the same kind for the same call.
 */
#include "inventory_parser.h"

#include <algorithm>
#include <array>

#include "inventory_fields.h"
#include "line_lexer.h"
#include "numbers.h"
#include "process_hooks.h"
#include "utf.h"

namespace hvnsim {

namespace {

// The longest generated name; past the widest reply field (1,025) so that
// bulk runs can exercise names that the library must cut.
constexpr std::uint32_t kLongestGeneratedName = 2048;

// Enough copies of one signal for any test of how a caller counts them;
// a pause long enough to pass any window a caller may use to tell a copy
// from a second signal, short enough for a test.
constexpr std::uint32_t kMostSignalsInACall = 16;
constexpr std::uint32_t kLongestSignalPause = 10000;
// An hour: longer than any time limit a test would wait out.
constexpr std::uint32_t kLongestDelay = 3600000;
// The longest latency of a call: ten seconds, in microseconds.
constexpr std::uint32_t kLongestLatency = 10000000;

// sawLibrary and sawLatency allow only one line of each kind. SIZE_MAX in node or fileSpace means
// none has been seen yet.
struct ParserState {
    Inventory inventory;
    bool sawLibrary = false;
    bool sawLatency = false;
    // Indices rather than pointers: the vectors grow under us.
    std::size_t node = SIZE_MAX;
    // Each node line resets this to SIZE_MAX, so a file space of an earlier node never stays
    // current.
    std::size_t fileSpace = SIZE_MAX;
};

// Plain decimal digits only, as used inside version, des and length values.
bool readDecimal(std::u16string_view text, std::uint32_t largest, std::uint32_t& out) {
    // `out` is left unchanged when the text is not a decimal within `largest`.
    const std::optional<std::uint32_t> value = parseDecimal(text, largest);
    if (value) {
        out = *value;
    }
    return value.has_value();
}

// Splits "A<sep>B" into two decimals.
bool readPair(std::u16string_view text, char16_t separator, std::uint32_t largest,
              std::uint32_t& first, std::uint32_t& second) {
    // Splits at the first separator, so for "20-60" first is 20 and second is 60. Everything after
    // that separator must itself be a plain decimal.
    const std::size_t at = text.find(separator);
    return at != std::u16string_view::npos && readDecimal(text.substr(0, at), largest, first) &&
           readDecimal(text.substr(at + 1), largest, second);
}

std::int16_t endCode(const LexedLine& line, std::string_view key) {
    // The default is 121. Width 16 accepts -32768..65535 and the cast folds that into int16, so
    // 65535 is stored as -1.
    const auto code = static_cast<std::int16_t>(numberOr(line, key, 16, 121));
    // The library answers the end code on every call after the last object;
    // 2200 there would keep a caller looping for ever.
    if (code == 2200) {
        throw LineFault{"end code 2200 for key " + quoted(key) + " would never end the reply loop"};
    }
    return code;
}

Node& currentNode(ParserState& st, std::string_view directive) {
    if (st.node == SIZE_MAX) {
        throw LineFault{quoted(directive) + " before any \"node\""};
    }
    return st.inventory.nodes[st.node];
}

FileSpace& currentFileSpace(ParserState& st, std::string_view directive) {
    // Because fileSpace is cleared with each new node, a set fileSpace also means st.node is set.
    if (st.fileSpace == SIZE_MAX) {
        throw LineFault{quoted(directive) + " before any \"filespace\""};
    }
    return st.inventory.nodes[st.node].fileSpaces[st.fileSpace];
}

void parseLibrary(ParserState& st, const LexedLine& line) {
    checkKeys(line, {"version", "unicode"});
    if (st.sawLibrary) {
        throw LineFault{"second \"library\" line"};
    }
    st.sawLibrary = true;
    LibraryVersion& library = st.inventory.library;
    const std::u16string& version = requireValue(line, "version");
    if (sameText(version, "none")) {
        library.reports = false;
    } else {
        std::array<std::uint32_t, 4> parts{};
        std::u16string_view rest = version;
        bool good = true;
        for (std::size_t i = 0; i < parts.size() && good; ++i) {
            const std::size_t dot = i + 1 < parts.size() ? rest.find(u'.') : rest.size();
            good = dot != std::u16string_view::npos &&
                   readDecimal(rest.substr(0, dot), 0xFFFF, parts[i]);
            // For the last part, dot equals rest.size(), so min() keeps the prefix removed within
            // the view.
            rest.remove_prefix(std::min(rest.size(), dot + 1));
        }
        if (!good) {
            throw LineFault{"bad version " + quoted(version) + " (expected V.R.L.S or none)"};
        }
        library.version = static_cast<std::uint16_t>(parts[0]);
        library.release = static_cast<std::uint16_t>(parts[1]);
        library.level = static_cast<std::uint16_t>(parts[2]);
        library.subLevel = static_cast<std::uint16_t>(parts[3]);
    }
    library.unicode = numberOr(line, "unicode", 32, 1);
}

void parseAdmin(ParserState& st, const LexedLine& line) {
    checkKeys(line, {"id", "password"});
    // Both keys are required, but only the id must be unique among administrators.
    Administrator admin{requireValue(line, "id"), requireValue(line, "password")};
    for (const Administrator& known : st.inventory.admins) {
        if (known.id == admin.id) {
            throw LineFault{"duplicate administrator " + quoted(admin.id)};
        }
    }
    st.inventory.admins.push_back(std::move(admin));
}

void parseNode(ParserState& st, const LexedLine& line) {
    checkKeys(line, {"name", "fs-end", "refuse"});
    Node node;
    node.name = requireValue(line, "name");
    // A linear scan over all nodes, unlike the index used for file spaces.
    for (const Node& known : st.inventory.nodes) {
        if (known.name == node.name) {
            throw LineFault{"duplicate node " + quoted(node.name)};
        }
    }
    node.fileSpaceEnd = endCode(line, "fs-end");
    node.signOnRefusal = static_cast<std::int16_t>(numberOr(line, "refuse", 16, 0));
    st.inventory.nodes.push_back(std::move(node));
    // The new node becomes current and no file space is current, so object lines must follow a
    // filespace line of this node.
    st.node = st.inventory.nodes.size() - 1;
    st.fileSpace = SIZE_MAX;
}

void parseFileSpace(ParserState& st, const LexedLine& line) {
    // The node is looked up before the keys are checked, so a filespace line with no node before
    // it reports that first.
    Node& node = currentNode(st, "filespace");
    checkKeys(line, {"name", "type", "unicode", "backup-end", "archive-end"});
    FileSpace fs;
    fs.name = requireValue(line, "name");
    if (node.fileSpaceIndex.contains(fs.name)) {
        throw LineFault{"duplicate filespace " + quoted(fs.name) + " in node " + quoted(node.name)};
    }
    fs.type = textOr(line, "type", u"API:SIM");
    fs.unicode = numberOr(line, "unicode", 32, 1);
    fs.backupEnd = endCode(line, "backup-end");
    fs.archiveEnd = endCode(line, "archive-end");
    // The index is recorded before push_back, so size() here is the new file space's position.
    node.fileSpaceIndex.emplace(fs.name, node.fileSpaces.size());
    node.fileSpaces.push_back(std::move(fs));
    st.fileSpace = node.fileSpaces.size() - 1;
}

void parseObject(ParserState& st, const LexedLine& line, bool backup) {
    FileSpace& fs = currentFileSpace(st, backup ? "backup" : "archive");
    if (backup) {
        // Archive lines take no "state" key, so their state stays at its default, which archives
        // do not use.
        checkKeys(line, {"hl", "ll", "idhi", "idlo", "state", "sizehi", "sizelo", "comp", "enc"});
    } else {
        checkKeys(line, {"hl", "ll", "idhi", "idlo", "sizehi", "sizelo", "comp", "enc"});
    }
    ObjectRun run;
    ListedObject& object = run.listed;
    object.hl = textOr(line, "hl", u"/dir");
    object.ll = textOr(line, "ll", u"/file");
    object.values.idHi = numberOr(line, "idhi", 32, 0);
    object.values.idLo = numberOr(line, "idlo", 32, 0);
    // Width 8 accepts -128..255, and the cast folds that into the byte.
    object.values.state = static_cast<std::uint8_t>(numberOr(line, "state", 8, 1));
    object.values.sizeHi = numberOr(line, "sizehi", 32, 0);
    object.values.sizeLo = numberOr(line, "sizelo", 32, 0);
    object.values.compression = static_cast<std::uint8_t>(numberOr(line, "comp", 8, 2));
    object.values.encryption = static_cast<std::uint8_t>(numberOr(line, "enc", 8, 0));
    (backup ? fs.backups : fs.archives).push_back(std::move(run));
}

// When the key is absent, the BulkRun defaults stay (hl 20-60, ll 10-40). bulkNameLength divides
// by high - low + 1, so requiring 1 <= low <= high keeps that divisor at least 1. "5-5" gives
// every name a length of 5.
void readLengths(const LexedLine& line, std::string_view key, std::uint32_t& low,
                 std::uint32_t& high) {
    const std::u16string* value = findValue(line, key);
    if (value == nullptr) {
        return;
    }
    if (!readPair(*value, u'-', kLongestGeneratedName, low, high) || low < 1 || low > high) {
        throw LineFault{
            "bad " + std::string(key) + " " + quoted(*value) +
            " (expected A-B with 1 <= A <= B <= " + std::to_string(kLongestGeneratedName) + ")"};
    }
}

void parseBulk(ParserState& st, const LexedLine& line) {
    FileSpace& fs = currentFileSpace(st, "bulk");
    checkKeys(line, {"kind", "count", "des", "hl-len", "ll-len"});
    // The kind chooses whether the run joins the backup or the archive list; no other value is
    // accepted.
    const std::u16string& kind = requireValue(line, "kind");
    const bool backup = sameText(kind, "backup");
    if (!backup && !sameText(kind, "archive")) {
        throw LineFault{"bad kind " + quoted(kind) + " (expected backup or archive)"};
    }
    ObjectRun run;
    run.generated = true;
    BulkRun& bulk = run.bulk;
    bulk.count = requireNumber(line, "count", 32);
    const std::u16string& des = requireValue(line, "des");
    // bulkValues gives encryption 0x04 when index % Q < P, so Q >= 1 avoids a modulo by zero. With
    // des=1/4, indices 0, 4, 8 and so on get 0x04 and the rest get 0x08. 0/Q gives none and Q/Q
    // gives all.
    if (!readPair(des, u'/', 0xFFFFFFFF, bulk.desPart, bulk.desWhole) || bulk.desWhole < 1 ||
        bulk.desPart > bulk.desWhole) {
        throw LineFault{"bad des " + quoted(des) + " (expected P/Q with 0 <= P <= Q and Q >= 1)"};
    }
    readLengths(line, "hl-len", bulk.hlMin, bulk.hlMax);
    readLengths(line, "ll-len", bulk.llMin, bulk.llMax);
    (backup ? fs.backups : fs.archives).push_back(std::move(run));
}

// The op and call keys that every rule about one call of an operation has.
template <class Rule>
Rule readCallRule(const LexedLine& line) {
    const std::u16string& name = requireValue(line, "op");
    // opFromName maps the wide operation name to an Op; any name it does not know is refused here.
    const std::optional<Op> op = opFromName(name);
    if (!op) {
        throw LineFault{"unknown operation " + quoted(name)};
    }
    Rule rule;
    rule.op = *op;
    rule.call = requireNumber(line, "call", 32);
    // countCall's counters reach 1 on the first call, so a rule for call 0 could never fire.
    if (rule.call == 0) {
        throw LineFault{"call counts from 1"};
    }
    return rule;
}

template <class Rule>
void addCallRule(std::vector<Rule>& rules, const Rule& rule, std::string_view directive) {
    // Only rules of the same kind are compared. Rules of different kinds for the same call are
    // allowed and later merge into one CallPlan.
    for (const Rule& known : rules) {
        if (known.op == rule.op && known.call == rule.call) {
            throw LineFault{"second " + quoted(directive) + " rule for call " +
                            std::to_string(rule.call) + " of " + std::string(opName(rule.op))};
        }
    }
    rules.push_back(rule);
}

void parseFail(ParserState& st, const LexedLine& line) {
    checkKeys(line, {"op", "call", "rc"});
    auto rule = readCallRule<FailRule>(line);
    rule.rc = static_cast<std::int16_t>(requireNumber(line, "rc", 16));
    addCallRule(st.inventory.failRules, rule, "fail");
}

int requireSignal(const LexedLine& line) {
    const std::u16string& name = requireValue(line, "sig");
    // The name must be one signalFromName knows; the fault message lists the accepted names from
    // signalNames().
    const std::optional<int> signal = signalFromName(name);
    if (!signal) {
        throw LineFault{"unknown signal " + quoted(name) + " (expected one of " + signalNames() +
                        ")"};
    }
    return *signal;
}

// A number of a key that only makes sense between `low` and `high`.
std::uint32_t numberWithin(const LexedLine& line, std::string_view key, std::uint32_t fallback,
                           std::uint32_t low, std::uint32_t high) {
    // The number is read at 32 bits and then range-checked. The message reads the key's value, so
    // a fallback outside low..high only works when the caller has already required the key.
    const std::uint32_t number = numberOr(line, key, 32, fallback);
    if (number < low || number > high) {
        throw LineFault{"number " + quoted(*findValue(line, key)) + " out of range for key " +
                        quoted(key) + " (" + std::to_string(low) + ".." + std::to_string(high) +
                        ")"};
    }
    return number;
}

// The signal, block and mask directives act on POSIX signals and FIFOs,
// which Windows does not have: there the inventory is refused at once
// rather than run without the hook the test counts on.
void requireSignalHooks(const LexedLine& line) {
    // kSignalHooks is checked before the keys, so on such systems these directives are refused
    // whatever keys they carry.
    if (!kSignalHooks) {
        throw LineFault{"directive " + quoted(line.directive) +
                        " needs POSIX signals and FIFOs, which this system lacks"};
    }
}

void parseSignal(ParserState& st, const LexedLine& line) {
    requireSignalHooks(line);
    checkKeys(line, {"op", "call", "sig", "count", "after"});
    auto rule = readCallRule<SignalRule>(line);
    rule.signal = requireSignal(line);
    rule.count = numberWithin(line, "count", 1, 1, kMostSignalsInACall);
    rule.afterMs = numberWithin(line, "after", 0, 0, kLongestSignalPause);
    // "after" is the pause between two raises, so it means nothing with a single signal.
    if (rule.count == 1 && findValue(line, "after") != nullptr) {
        throw LineFault{"\"after\" without a second signal (count=2 or more)"};
    }
    addCallRule(st.inventory.signalRules, rule, "signal");
}

void parseBlock(ParserState& st, const LexedLine& line) {
    requireSignalHooks(line);
    checkKeys(line, {"op", "call", "fifo", "tell"});
    auto rule = readCallRule<BlockRule>(line);
    // "tell" accepts only 0 or 1 and defaults to 0.
    rule.tellSignals = numberWithin(line, "tell", 0, 0, 1) == 1;
    const std::u16string& fifo = requireValue(line, "fifo");
    if (fifo.empty()) {
        throw LineFault{"empty path for key \"fifo\""};
    }
    // The path is stored as UTF-8 for the read(2) wait on the FIFO.
    rule.fifo = utf16ToUtf8(fifo);
    addCallRule(st.inventory.blockRules, rule, "block");
}

void parseDelay(ParserState& st, const LexedLine& line) {
    checkKeys(line, {"op", "call", "ms"});
    auto rule = readCallRule<DelayRule>(line);
    (void)requireValue(line, "ms");
    rule.ms = numberWithin(line, "ms", 0, 1, kLongestDelay);
    addCallRule(st.inventory.delayRules, rule, "delay");
}

void parseLatency(ParserState& st, const LexedLine& line) {
    checkKeys(line, {"us"});
    if (st.sawLatency) {
        throw LineFault{"second \"latency\" line"};
    }
    st.sawLatency = true;
    (void)requireValue(line, "us");
    // 1 to 10,000,000 microseconds; leaving the line out keeps the inventory's latency at 0.
    st.inventory.latencyUs = numberWithin(line, "us", 0, 1, kLongestLatency);
}

void parseMask(ParserState& st, const LexedLine& line) {
    requireSignalHooks(line);
    checkKeys(line, {"op", "call", "sig"});
    auto rule = readCallRule<MaskRule>(line);
    rule.signal = requireSignal(line);
    addCallRule(st.inventory.maskRules, rule, "mask");
}

void parseCommandLine(ParserState& st, const LexedLine& line) {
    checkKeys(line, {"op", "call"});
    // cmdline and dumpable take no keys beyond op and call.
    addCallRule(st.inventory.commandLineRules, readCallRule<CommandLineRule>(line), "cmdline");
}

void parseDumpable(ParserState& st, const LexedLine& line) {
    checkKeys(line, {"op", "call"});
    addCallRule(st.inventory.dumpableRules, readCallRule<DumpableRule>(line), "dumpable");
}

void parseEnvironment(ParserState& st, const LexedLine& line) {
    checkKeys(line, {"op", "call", "name"});
    auto rule = readCallRule<EnvironmentRule>(line);
    rule.name = requireValue(line, "name");
    // Environment entries have the form NAME=value, so a name that is empty or contains '=' is
    // refused.
    if (rule.name.empty() || rule.name.find(u'=') != std::u16string::npos) {
        throw LineFault{"invalid variable name " + quoted(rule.name)};
    }
    addCallRule(st.inventory.environmentRules, rule, "environ");
}

void parseText(ParserState& st, const LexedLine& line) {
    checkKeys(line, {"rc", "text", "nul"});
    const auto code = static_cast<std::int16_t>(requireNumber(line, "rc", 16));
    const std::u16string& text = requireValue(line, "text");
    // The text is stored before "nul" is checked. A bad "nul" still ends the whole parse, so the
    // stored text is never used.
    if (!st.inventory.texts.emplace(code, text).second) {
        throw LineFault{"second \"text\" for code " + std::to_string(code)};
    }
    if (const std::u16string* nul = findValue(line, "nul"); nul != nullptr) {
        // "no" is the only accepted value; leaving the key out writes the text with a NUL after
        // it.
        if (*nul != u"no") {
            throw LineFault{"nul must be \"no\", not " + quoted(*nul)};
        }
        st.inventory.textsWithoutNul.insert(code);
    }
}

void parseLine(ParserState& st, std::string_view raw) {
    // Checked on the raw bytes before decoding, so a NUL is reported as a NUL and not as something
    // else.
    if (raw.find('\0') != std::string_view::npos) {
        throw LineFault{"NUL character"};
    }
    const std::optional<std::u16string> decoded = utf8ToUtf16(raw);
    if (!decoded) {
        throw LineFault{"invalid UTF-8"};
    }
    LexedLine line;
    std::string fault;
    if (!lexLine(*decoded, line, fault)) {
        throw LineFault{fault};
    }
    const std::u16string& word = line.directive;
    // A line that lexes to no directive, such as an empty line, is skipped without a fault.
    if (word.empty()) {
        return;
    }
    if (sameText(word, "library")) {
        parseLibrary(st, line);
    } else if (sameText(word, "admin")) {
        parseAdmin(st, line);
    } else if (sameText(word, "node")) {
        parseNode(st, line);
    } else if (sameText(word, "filespace")) {
        parseFileSpace(st, line);
    } else if (sameText(word, "backup")) {
        parseObject(st, line, true);
    } else if (sameText(word, "archive")) {
        parseObject(st, line, false);
    } else if (sameText(word, "bulk")) {
        parseBulk(st, line);
    } else if (sameText(word, "fail")) {
        parseFail(st, line);
    } else if (sameText(word, "signal")) {
        parseSignal(st, line);
    } else if (sameText(word, "block")) {
        parseBlock(st, line);
    } else if (sameText(word, "delay")) {
        parseDelay(st, line);
    } else if (sameText(word, "latency")) {
        parseLatency(st, line);
    } else if (sameText(word, "mask")) {
        parseMask(st, line);
    } else if (sameText(word, "cmdline")) {
        parseCommandLine(st, line);
    } else if (sameText(word, "environ")) {
        parseEnvironment(st, line);
    } else if (sameText(word, "dumpable")) {
        parseDumpable(st, line);
    } else if (sameText(word, "text")) {
        parseText(st, line);
    } else {
        // Directive words are matched exactly against this fixed set.
        throw LineFault{"unknown directive " + quoted(word)};
    }
}

}  // namespace

ParseResult parseInventory(std::string_view text) {
    // Editors on some systems start UTF-8 files with a byte order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // The mark is stripped only at the very start of the text.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    ParserState st;
    unsigned lineNumber = 0;
    std::size_t pos = 0;
    while (true) {
        // Lines split only on '\n'. Text ending in '\n' yields a final empty line, which is parsed
        // and skipped, so "a\n" is two lines.
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // Numbering counts from 1 and includes the skipped empty lines, so numbers match an
        // editor's.
        ++lineNumber;
        try {
            parseLine(st, text.substr(pos, end - pos));
        } catch (const LineFault& fault) {
            // The parse returns at the first fault with only its line number and message; nothing
            // parsed before that line is kept.
            ParseResult failed;
            failed.fault = {lineNumber, fault.message};
            return failed;
        }
        if (end == text.size()) {
            break;
        }
        pos = end + 1;
    }
    ParseResult result;
    result.ok = true;
    // The inventory is handed over only once every line has parsed.
    result.inventory = std::move(st.inventory);
    return result;
}

}  // namespace hvnsim
