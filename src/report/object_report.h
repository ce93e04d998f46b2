// The object line on the console and the detail row of each counted object
// of a verbose run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/file_space_query.h"
#include "client/object_query.h"
#include "report/detail_files.h"
#include "text/line_assembly.h"
#include "text/output.h"
#include "text/output_form.h"

namespace nimbrel {

/// Most labels one byte of an object can map to.
inline constexpr std::size_t kMaxLabels = 4;

/// The label of every value of one byte, as an index into the few labels there are.
struct LabelIndex {
    std::uint8_t of[256] = {};
    std::string_view labels[kMaxLabels];
    std::size_t count = 0;
};

/// What a part of an object takes on its line and in its row, each in a
/// block of `Block` bytes.
template <std::size_t Block>
struct PreparedColumns {
    PreparedBytes<Block> line;
    PreparedBytes<Block> row;
};

/// The file space whose objects are being reported, converted once for all
/// their rows, and the label parts of the lines and rows made ready once for
/// the run. One serves a whole run: nothing is allocated per object.
struct ObjectReport {
    char fsNameColumn[outputBytesFor(kFileSpaceNameChars) + 1];
    /// Bytes of the rows' first column and its tab, at the start of fsNameColumn.
    std::size_t fsNameColumnSize = 0;
    bool prepared = false;  ///< whether the parts below are made
    LabelIndex encryptions;
    LabelIndex compressions;
    LabelIndex states;
    /// The encryption and compression labels, by their indexes: on the line
    /// at most 25 bytes, in the row 19.
    PreparedColumns<32> labels[kMaxLabels][kMaxLabels];
    /// What follows the size estimate, to the line end: by whether the
    /// object has a state (backup objects) and by the state's index; at
    /// most 4 bytes.
    PreparedColumns<16> endings[2][kMaxLabels];
};

/// Makes `fsName` the file space of the rows that follow; converted here, once
/// for all its objects.
void startFileSpaceReport(ObjectReport& report, std::u16string_view fsName);

/// Prints the object line of the counted object whose reply is in `query`
/// and writes its detail row to the backup or archive detail file, as the
/// query's kind says. The reply is read here, straight into the line.
void reportObject(ObjectReport& report, const ObjectQuery& query, Output& console,
                  DetailFiles& files);

}  // namespace nimbrel
