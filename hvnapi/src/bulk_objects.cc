#include "bulk_objects.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "record_io.h"

namespace hvnsim {

namespace {

// The index in base 32, least significant digit first; seven digits carry
// any 32-bit index, so names of eight characters or more are unique in a run.
constexpr char kHighDigits[] = "abcdefghijklmnopqrstuvwxyz234567";
constexpr char kLowDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::uint32_t kDigitCount = 7;

// Every character of a name after its digits is '_'. Names are cut at
// their reply field, and no field holds more than this.
constexpr std::size_t kMaxFieldChars = 1025;
static_assert(kMaxFieldChars == wideChars(sizeof(hvnBackupReply::hlName)));
constexpr auto kUnderscores = [] {
    std::array<char16_t, kMaxFieldChars> fill{};
    fill.fill(u'_');
    return fill;
}();

// The start of a name: "/" and the index's digits, each a lookup, in a loop
// of fixed count.
struct NameHead {
    char16_t chars[1 + kDigitCount];
};

NameHead nameHead(NamePart part, std::uint64_t index) {
    const char* digits = part == NamePart::kHigh ? std::data(kHighDigits) : std::data(kLowDigits);
    NameHead head;  // every place is set below
    head.chars[0] = u'/';
    for (std::uint32_t k = 0; k < kDigitCount; ++k) {
        head.chars[1 + k] = static_cast<char16_t>(digits[(index >> (5 * k)) & 31]);
    }
    return head;
}

// A bulk run of millions of objects spends most of its time here, so the
// name is built as "/", its digits and one copy of the '_' tail rather than
// character by character.
void writeName(void* buffer, TextField field, NamePart part, std::uint64_t index,
               std::uint32_t length) {
    const std::size_t written = std::min<std::size_t>(length, field.chars);
    auto* out = static_cast<unsigned char*>(buffer) + field.offset;
    // All of the head, whatever the length.
    const NameHead head = nameHead(part, index);
    if (written < std::size(head.chars)) {
        std::memcpy(out, std::data(head.chars), written * sizeof(char16_t));
    } else {
        std::memcpy(out, std::data(head.chars), sizeof head.chars);
        const std::size_t tail = std::min(written - std::size(head.chars), kUnderscores.size());
        std::memcpy(out + sizeof head.chars, kUnderscores.data(), tail * sizeof(char16_t));
    }
    if (written < field.chars) {
        storeAt<char16_t>(out, written * sizeof(char16_t), u'\0');
    }
}

}  // namespace

ObjectValues bulkValues(const BulkRun& bulk, std::uint64_t index) {
    ObjectValues values;
    values.idHi = 0;
    values.idLo = static_cast<std::uint32_t>(index);
    values.state = 1;
    values.sizeHi = static_cast<std::uint32_t>(index % 3);
    values.sizeLo = static_cast<std::uint32_t>(4096 * (1 + index % 1000));
    values.compression = index % 2 == 0 ? 1 : 2;
    values.encryption = index % bulk.desWhole < bulk.desPart ? 0x04 : 0x08;
    return values;
}

std::uint32_t bulkNameLength(const BulkRun& bulk, NamePart part, std::uint64_t index) {
    if (part == NamePart::kHigh) {
        return bulk.hlMin + static_cast<std::uint32_t>(index % (bulk.hlMax - bulk.hlMin + 1));
    }
    return bulk.llMin + static_cast<std::uint32_t>((7 * index) % (bulk.llMax - bulk.llMin + 1));
}

char16_t bulkNameChar(NamePart part, std::uint64_t index, std::uint32_t position) {
    return position <= kDigitCount ? nameHead(part, index).chars[position] : u'_';
}

void writeGeneratedObject(void* buffer, QueryKind kind, const BulkRun& bulk, std::uint64_t index) {
    const ObjectLayout& layout = factsOf(kind).object;
    writeName(buffer, layout.hl, NamePart::kHigh, index,
              bulkNameLength(bulk, NamePart::kHigh, index));
    writeName(buffer, layout.ll, NamePart::kLow, index,
              bulkNameLength(bulk, NamePart::kLow, index));
    writeObjectValues(buffer, kind, bulkValues(bulk, index));
}

}  // namespace hvnsim
