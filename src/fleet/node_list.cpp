#include "fleet/node_list.h"

#include <unordered_map>

#include "fleet/fleet_messages.h"
#include "survey/run_settings.h"
#include "system/descriptor_io.h"
#include "text/utf8_text.h"

namespace nimbrel {

namespace {

bool isBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

// The line being read. Only as many bytes are kept as a name may have, with
// the carriage return of a CR LF line end: a longer line is refused as soon
// as it is known to be a name, however long it goes on (a list of
// /dev/zero would otherwise fill the memory before its first line ends).
struct Line {
    static constexpr std::size_t kKept = kMaxNameBytes + 1;

    char kept[kKept] = {};
    std::size_t length = 0;
    bool blanksBeforeLast = true;  ///< every byte but the last is a blank
    char last = '\0';

    void add(char ch) {
        if (length > 0) {
            blanksBeforeLast = blanksBeforeLast && isBlank(last);
        }
        if (length < kKept) {
            kept[length] = ch;
        }
        ++length;
        last = ch;
    }

    bool comment() const { return length > 0 && kept[0] == '#'; }

    // Blanks only, a carriage return before the line end aside.
    bool blank() const {
        return length == 0 || (blanksBeforeLast && (isBlank(last) || last == '\r'));
    }

    // Too long to be a name, whatever its line end: some byte before the
    // last is not a blank, and it holds more than a name and a CR.
    bool tooLongForAName() const { return length > kKept && !blanksBeforeLast; }

    // The name as typed, without the carriage return of a CR LF line end.
    std::string_view name() const {
        std::string_view text(std::data(kept), std::min(length, kKept));
        if (length <= kKept && !text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        return text;
    }
};

class ListReader {
  public:
    ListReader(std::string_view source, std::vector<std::string>& names, std::string& complaint)
        : source_(source), names_(names), complaint_(complaint) {}

    // Takes the next byte; false when the list is refused. A UTF-8 byte
    // order mark, which some editors put at the start of a file, is no part
    // of the first name: the bytes of its start are held until they are
    // known to be one, and are the list's when they are not.
    bool take(char ch) {
        if (markHeld_ < kByteOrderMark.size()) {
            if (ch == kByteOrderMark[markHeld_]) {
                ++markHeld_;
                return true;
            }
            if (!giveBackMark()) {
                return false;
            }
        }
        return takeByte(ch);
    }

    // The end of the list; false when it is refused.
    bool finish() {
        if (markHeld_ < kByteOrderMark.size() && !giveBackMark()) {
            return false;
        }
        if (line_.length > 0 && !endLine()) {
            return false;
        }
        if (names_.empty()) {
            complaint_ = emptyNodeListMessage(source_);
            return false;
        }
        return true;
    }

  private:
    // The start of a mark that was none, taken as the list's bytes.
    bool giveBackMark() {
        const std::size_t held = markHeld_;
        markHeld_ = kByteOrderMark.size();
        for (std::size_t i = 0; i < held; ++i) {
            if (!takeByte(kByteOrderMark[i])) {
                return false;
            }
        }
        return true;
    }

    bool takeByte(char ch) {
        if (ch == '\n') {
            const bool kept = endLine();
            line_ = Line{};
            return kept;
        }
        if (line_.length == 0) {
            ++lineNumber_;
        }
        line_.add(ch);
        if (!line_.comment() && line_.tooLongForAName()) {
            return refuse(nodeNameTooLongMessage());
        }
        return true;
    }

    bool endLine() {
        if (line_.length == 0) {
            ++lineNumber_;
        }
        if (line_.blank() || line_.comment()) {
            return true;
        }
        const std::string_view name = line_.name();
        if (name.size() > kMaxNameBytes) {
            return refuse(nodeNameTooLongMessage());
        }
        if (name.find('\0') != std::string_view::npos) {
            return refuse(nodeNameWithNulMessage());
        }
        const auto [previous, added] = seen_.emplace(name, lineNumber_);
        if (!added) {
            return refuse(nodeNameRepeatedMessage(previous->second));
        }
        // The outputs write a name that is not UTF-8 as ISO 8859-1 text in
        // UTF-8: two spellings of one name ("caf" and E9, "caf" and C3 A9)
        // would be one node in every output and every comparison.
        std::string written;
        appendTypedAsUtf8(written, name);
        const auto [alike, apart] = written_.emplace(written, lineNumber_);
        if (!apart) {
            return refuse(nodeNameWrittenAlikeMessage(alike->second, written));
        }
        names_.emplace_back(name);
        return true;
    }

    bool refuse(const std::string& why) {
        complaint_ = nodeListLineMessage(source_, lineNumber_, why);
        return false;
    }

    std::string_view source_;
    std::vector<std::string>& names_;
    std::string& complaint_;
    std::unordered_map<std::string, std::size_t> seen_;
    std::unordered_map<std::string, std::size_t> written_;  // as the outputs write the names
    Line line_;
    std::size_t lineNumber_ = 0;
    std::size_t markHeld_ = 0;  // bytes of a byte order mark held; its size once decided
};

}  // namespace

bool readNodeList(int fd, std::string_view source, std::vector<std::string>& names,
                  std::string& complaint) {
    ListReader reader(source, names, complaint);
    char chunk[65536];
    for (;;) {
        const ReadPiece got = readSome(fd, std::data(chunk), sizeof chunk);
        if (got.error != 0) {
            complaint = failedWithError(source, got.error);
            return false;
        }
        if (got.size == 0) {
            return reader.finish();
        }
        for (std::size_t i = 0; i < got.size; ++i) {
            if (!reader.take(chunk[i])) {
                return false;
            }
        }
    }
}

}  // namespace nimbrel
