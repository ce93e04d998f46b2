#include "fleet/outcome_record.h"

#include <cstdint>
#include <cstring>

#include "fleet/output_columns.h"
#include "system/descriptor_io.h"

namespace nimbrel {

namespace {

// Sent alone before the record once the sign-on has succeeded.
constexpr char kSignedOn = '\xA5';

// The record's first byte, which the sign-on's byte is not, then the size
// of the rest: the node's columns, the number of its file spaces and each
// one's columns, in the order of their tables. Text goes as its size and
// its bytes; a count, a time or bytes as 8 bytes; a flag or a status as
// one; a return code as a byte that says whether there is one and its 2
// bytes. Both ends are the same program on the same machine, so the
// numbers go in the machine's own order.
constexpr char kRecordMark = 'R';
static_assert(kRecordMark != kSignedOn);

template <typename T>
void put(std::string& out, T value) {
    char bytes[sizeof value];
    std::memcpy(std::data(bytes), &value, sizeof value);
    out.append(std::data(bytes), sizeof value);
}

// The fewest bytes a value of `kind` takes in the record.
constexpr std::size_t leastSize(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Text:
        case ColumnKind::OptionalText:
            return sizeof(std::uint32_t);
        case ColumnKind::Count:
        case ColumnKind::Time:
            return sizeof(std::int64_t);
        case ColumnKind::Bytes:
            return sizeof(std::uint64_t);
        case ColumnKind::Flag:
        case ColumnKind::Status:
            return 1;
        case ColumnKind::ReturnCode:
            return 1 + sizeof(std::int16_t);
    }
    return 1;
}

template <typename Row, std::size_t N>
constexpr std::size_t leastRowSize(const std::array<Column<Row>, N>& table) {
    std::size_t size = 0;
    for (const Column<Row>& column : table) {
        size += leastSize(column.kind);
    }
    return size;
}

template <typename Row>
void putColumn(std::string& out, const Column<Row>& column, const Row& row) {
    switch (column.kind) {
        case ColumnKind::Text:
        case ColumnKind::OptionalText: {
            const std::string& text = row.*column.text;
            put(out, static_cast<std::uint32_t>(text.size()));
            out += text;
            return;
        }
        case ColumnKind::Count:
        case ColumnKind::Time:
            put(out, row.*column.count);
            return;
        case ColumnKind::Bytes:
            put(out, row.*column.bytes);
            return;
        case ColumnKind::Flag:
            put(out, static_cast<std::uint8_t>(row.*column.flag ? 1 : 0));
            return;
        case ColumnKind::Status:
            put(out, static_cast<std::uint8_t>(row.*column.status));
            return;
        case ColumnKind::ReturnCode: {
            const std::optional<std::int16_t>& rc = row.*column.rc;
            put(out, static_cast<std::uint8_t>(rc ? 1 : 0));
            put(out, rc.value_or(0));
            return;
        }
    }
}

template <typename Row, std::size_t N>
void putRow(std::string& out, const std::array<Column<Row>, N>& table, const Row& row) {
    for (const Column<Row>& column : table) {
        putColumn(out, column, row);
    }
}

// The bytes of a record not read yet: every take is bounded by them.
class RecordReader {
  public:
    explicit RecordReader(std::string_view bytes) : rest_(bytes) {}

    std::size_t left() const { return rest_.size(); }

    template <typename T>
    bool take(T& value) {
        if (rest_.size() < sizeof value) {
            return false;
        }
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_.remove_prefix(sizeof value);
        return true;
    }

    bool takeText(std::string& text) {
        std::uint32_t size = 0;
        if (!take(size) || size > rest_.size()) {
            return false;
        }
        text.assign(rest_.substr(0, size));
        rest_.remove_prefix(size);
        return true;
    }

    // A byte no greater than `last`.
    bool takeSmall(std::uint8_t& value, std::uint8_t last) { return take(value) && value <= last; }

  private:
    std::string_view rest_;
};

template <typename Row>
bool takeColumn(RecordReader& in, const Column<Row>& column, Row& row) {
    switch (column.kind) {
        case ColumnKind::Text:
        case ColumnKind::OptionalText:
            return in.takeText(row.*column.text);
        case ColumnKind::Count:
        case ColumnKind::Time:
            return in.take(row.*column.count);
        case ColumnKind::Bytes:
            return in.take(row.*column.bytes);
        case ColumnKind::Flag: {
            std::uint8_t flag = 0;
            if (!in.takeSmall(flag, 1)) {
                return false;
            }
            row.*column.flag = flag != 0;
            return true;
        }
        case ColumnKind::Status: {
            std::uint8_t status = 0;
            if (!in.takeSmall(status, static_cast<std::uint8_t>(NodeStatus::TimedOut))) {
                return false;
            }
            row.*column.status = static_cast<NodeStatus>(status);
            return true;
        }
        case ColumnKind::ReturnCode: {
            std::uint8_t known = 0;
            std::int16_t rc = 0;
            if (!in.takeSmall(known, 1) || !in.take(rc)) {
                return false;
            }
            row.*column.rc = known != 0 ? std::optional<std::int16_t>(rc) : std::nullopt;
            return true;
        }
    }
    return false;
}

template <typename Row, std::size_t N>
bool takeRow(RecordReader& in, const std::array<Column<Row>, N>& table, Row& row) {
    for (const Column<Row>& column : table) {
        if (!takeColumn(in, column, row)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool sendSignedOn(int fd) {
    return writeAll(fd, std::string_view(&kSignedOn, 1)) == 0;
}

bool tellsSignedOn(std::string_view bytes) {
    return !bytes.empty() && bytes.front() == kSignedOn;
}

std::string encodeOutcome(const NodeOutcome& outcome) {
    std::string body;
    putRow(body, kNodeColumns, outcome);
    put(body, static_cast<std::uint64_t>(outcome.fileSpaces.size()));
    for (const FileSpaceOutcome& fs : outcome.fileSpaces) {
        putRow(body, kFileSpaceColumns, fs);
    }
    std::string record(1, kRecordMark);
    put(record, static_cast<std::uint64_t>(body.size()));
    return record + body;
}

bool sendOutcome(int fd, const NodeOutcome& outcome) {
    return writeAll(fd, encodeOutcome(outcome)) == 0;
}

bool decodeOutcome(std::string_view bytes, NodeOutcome& outcome) {
    if (tellsSignedOn(bytes)) {
        bytes.remove_prefix(1);
    }
    if (bytes.empty() || bytes.front() != kRecordMark) {
        return false;
    }
    RecordReader in(bytes.substr(1));
    std::uint64_t size = 0;
    if (!in.take(size) || size != in.left()) {
        return false;  // cut short, or more than one record
    }
    NodeOutcome read;
    std::uint64_t fileSpaces = 0;
    constexpr std::size_t kLeastFileSpace = leastRowSize(kFileSpaceColumns);
    if (!takeRow(in, kNodeColumns, read) || !in.take(fileSpaces) ||
        fileSpaces > in.left() / kLeastFileSpace) {
        return false;
    }
    for (std::uint64_t i = 0; i < fileSpaces; ++i) {
        if (!takeRow(in, kFileSpaceColumns, read.fileSpaces.emplace_back())) {
            return false;
        }
    }
    // A node tells no status of the fleet's own (not started, timed out).
    if (in.left() != 0 || read.status > NodeStatus::Crashed) {
        return false;
    }
    outcome = std::move(read);
    return true;
}

}  // namespace nimbrel
