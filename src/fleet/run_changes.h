// This run against a baseline: for each node and file space the DES-56
// counts before and after, as the changes file lists them, the document
// holds them and the table's change column shows them. The total change
// covers the nodes of both runs alone, each figure over the nodes whose
// change of it can be told; nodes new to this run or gone from it are
// listed apart with their own counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fleet/baseline.h"
#include "fleet/readable_numbers.h"
#include "fleet/run_record.h"

namespace nimbrel {

/// Whether a node or file space is in both runs or in one of them only.
enum class Presence { Both, New, Gone };

/// The word for a presence in the changes file and the document.
std::string_view presenceWord(Presence presence);

/// One row of the changes file.
struct ChangeRow {
    std::string node;
    std::string fileSpace;  ///< empty in the node's own row
    bool nodeRow = true;
    Presence presence = Presence::Both;
    ComparedCounts before;  ///< unknown for a new one
    ComparedCounts after;   ///< unknown for one gone
};

/// A figure compared: how it is named and taken of a row's counts.
struct ComparedFigure {
    std::string_view name;  ///< the changes file's columns are NAME_before, _after, _change
    bool bytes;             ///< a volume; otherwise a count of objects
    /// The figure of `counts`; false when it is not known.
    bool (*of)(const ComparedCounts& counts, std::uint64_t& value);
};

/// The figures compared, in the changes file's order: the DES-56 backup
/// and archive objects, their bytes, all the objects, and the backup
/// bytes of active and of inactive objects.
extern const std::array<ComparedFigure, 6> kComparedFigures;

/// The index in kComparedFigures of all the objects and of all the bytes:
/// the figures of the table's change column.
inline constexpr std::size_t kObjectsFigure = 3;
inline constexpr std::size_t kBytesFigure = 2;

/// A figure of a row on one side, or its change; `known` false: empty.
struct FigureValue {
    bool known = false;
    bool negative = false;  ///< a change that went down
    std::uint64_t amount = 0;
};

/// The figure `figure` of `row` before, after, and its change: told only
/// when both sides know it and neither is a sum held at its largest value.
FigureValue figureBefore(const ChangeRow& row, const ComparedFigure& figure);
FigureValue figureAfter(const ChangeRow& row, const ComparedFigure& figure);
FigureValue figureChange(const ChangeRow& row, const ComparedFigure& figure);

/// A sum of changes, the ups and the downs apart (each held at 2^64 - 1),
/// since their difference may not fit a signed number.
struct ChangeSum {
    std::uint64_t up = 0;
    std::uint64_t down = 0;

    void add(const FigureValue& change);
    /// The net change; not known when either side reached its largest value.
    FigureValue net() const;
};

/// The changes of a run.
struct RunChanges {
    std::string baselineFolder;
    std::size_t baselineNodes = 0;
    std::vector<ChangeRow> rows;        ///< this run's nodes in order, then those gone
    std::vector<std::size_t> nodeRow;   ///< for each node of the run, its row
    std::vector<std::size_t> newRows;   ///< the rows of the nodes new to this run
    std::vector<std::size_t> goneRows;  ///< the rows of the nodes gone from it
    std::size_t nodesInBoth = 0;
    /// Of those, the nodes whose change of objects or bytes cannot be told.
    std::size_t nodesNotTold = 0;
    /// The total change of each figure of kComparedFigures over the nodes
    /// in both runs whose change of it can be told.
    std::array<ChangeSum, kComparedFigures.size()> total{};
};

/// Compares `run` with `baseline`: nodes by name, file spaces by node and
/// name; a file space passed over for its type in either run is left out.
RunChanges compareRuns(const RunRecord& run, const Baseline& baseline);

/// The change column's text for a row: "new", "-12 / -1.5 GiB" (objects,
/// then bytes when both runs know them), or nothing when it cannot be told.
std::string changeText(const ChangeRow& row);

/// The TOTAL row's change: the total change of all objects and of their
/// bytes.
std::string totalChangeText(const RunChanges& changes);

/// The changes file: its header and a row for each node and file space.
std::string changesTsv(const RunChanges& changes);

}  // namespace nimbrel
