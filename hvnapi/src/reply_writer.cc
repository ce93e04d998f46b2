/*
 * Turns inventory entries into reply records in the caller's buffer. Each writer looks up the byte
 * offsets for its query kind in the kind table and stores each value at its offset, so bytes
 * outside the written fields keep what they held. writeListedObject writes both names and then
 * hands the numbers to writeObjectValues.
 */
#include "reply_writer.h"

#include <algorithm>

#include "hvnapi.h"
#include "record_io.h"

namespace hvnsim {

void writeWideField(void* record, TextField field, std::u16string_view text) {
    // The copy is clamped to the field's capacity. For an 8-character field, "abc" copies 3
    // characters and puts a NUL 6 bytes past the field's start, while a 10-character text copies 8
    // and leaves no NUL.
    const std::size_t count = std::min(text.size(), field.chars);
    std::memcpy(static_cast<unsigned char*>(record) + field.offset, text.data(),
                count * sizeof(hvnChar));
    if (count < field.chars) {
        storeAt<char16_t>(record, field.offset + count * sizeof(hvnChar), u'\0');
    }
}

void writeFileSpaceReply(void* buffer, const FileSpace& fs) {
    const FileSpaceLayout& layout = factsOf(QueryKind::kFileSpace).fileSpace;
    writeWideField(buffer, layout.name, fs.name);
    writeWideField(buffer, layout.type, fs.type);
    storeAt<std::uint32_t>(buffer, layout.unicode, fs.unicode);
}

void writeObjectValues(void* buffer, QueryKind kind, const ObjectValues& values) {
    const ObjectLayout& layout = factsOf(kind).object;
    storeAt<std::uint32_t>(buffer, layout.idHi, values.idHi);
    storeAt<std::uint32_t>(buffer, layout.idLo, values.idLo);
    if (layout.hasState) {
        storeAt<std::uint8_t>(buffer, layout.state, values.state);
    }
    storeAt<std::uint32_t>(buffer, layout.sizeHi, values.sizeHi);
    storeAt<std::uint32_t>(buffer, layout.sizeLo, values.sizeLo);
    storeAt<std::uint8_t>(buffer, layout.compression, values.compression);
    storeAt<std::uint8_t>(buffer, layout.encryption, values.encryption);
}

void writeListedObject(void* buffer, QueryKind kind, const ListedObject& object) {
    const ObjectLayout& layout = factsOf(kind).object;
    writeWideField(buffer, layout.hl, object.hl);
    writeWideField(buffer, layout.ll, object.ll);
    writeObjectValues(buffer, kind, object.values);
}

}  // namespace hvnsim
