/*
 * Builds the run's JSON document by hand in one output string. JsonObject writes one object's
 * members with their commas and indentation, and nested objects are new JsonObjects on the same
 * string at a deeper indent, opened just after the outer object's key(). Column tables choose the
 * members of each node and file space. Arrays are written straight into the string between a key()
 * and the next member. The comparison, when there is one, sits between the totals and the nodes.
 */
#include "fleet/run_document.h"

#include <cstdint>
#include <utility>

#include "fleet/fleet_messages.h"
#include "fleet/output_columns.h"
#include "fleet/utc_time.h"
#include "text/utf8_text.h"

namespace nimbrel {

namespace {

// Writes the members of one object, each on a line of its own at `indent`,
// with the commas between them.
class JsonObject {
  public:
    // The brace is written here, so an object must be built exactly where its value belongs: after
    // the outer key(), or at the start for the document itself.
    JsonObject(std::string& out, std::size_t indent) : out_(out), indent_(indent) { out_ += '{'; }

    void key(std::string_view name) {
        // The first member takes a bare newline and every later one a comma first, so no trailing
        // comma can appear; members sit two spaces deeper than the object's own indent.
        out_ += first_ ? "\n" : ",\n";
        first_ = false;
        out_.append(indent_ + 2, ' ');
        appendJsonString(out_, name);
        out_ += ": ";
    }
    void text(std::string_view name, std::string_view value) {
        key(name);
        appendJsonString(out_, value);
    }
    // A text that may be missing: null when empty.
    void textOrNull(std::string_view name, std::string_view value) {
        key(name);
        if (value.empty()) {
            out_ += "null";
        } else {
            appendJsonString(out_, value);
        }
    }
    void flag(std::string_view name, bool value) {
        key(name);
        out_ += value ? "true" : "false";
    }
    // A count, null when not known.
    void count(std::string_view name, std::int64_t value) {
        key(name);
        // A negative count means not known; zero and above are written as numbers.
        out_ += value >= 0 ? std::to_string(value) : "null";
    }
    // A figure of the comparison, null when not known.
    void figure(std::string_view name, const FigureValue& value) {
        key(name);
        // The amount is unsigned and the sign is written apart, so a change of up to 2^64 - 1
        // either way still prints exactly, e.g. a drop of 1038 as -1038.
        out_ += value.known ? (value.negative ? "-" : "") + std::to_string(value.amount) : "null";
    }
    // Bytes beside their count: null when the count is not known.
    void bytes(std::string_view name, std::int64_t count, std::uint64_t value) {
        key(name);
        // Whether bytes are known is judged by their count, not by the byte value; a caller
        // passing 0 as the count always gets the number.
        out_ += count >= 0 ? std::to_string(value) : "null";
    }
    void close() {
        // An object with no members closes as "{}"; otherwise the brace goes on its own line at
        // the object's indent, e.g. at indent 2: "{\n    \"a\": 1\n  }".
        if (!first_) {
            out_ += '\n';
            out_.append(indent_, ' ');
        }
        out_ += '}';
    }

  private:
    std::string& out_;
    std::size_t indent_;
    bool first_ = true;
};

// The members that `columns` show of `row`.
template <typename Row, std::size_t N>
void appendMembers(JsonObject& object, std::string& out,
                   const std::array<const Column<Row>*, N>& columns, const Row& row) {
    for (const Column<Row>* column : columns) {
        const std::string_view key = column->key();
        switch (column->kind) {
            case ColumnKind::Text:
                object.text(key, row.*column->text);
                break;
            case ColumnKind::OptionalText:
                object.textOrNull(key, row.*column->text);
                break;
            case ColumnKind::Count:
                object.count(key, row.*column->count);
                break;
            case ColumnKind::Bytes:
                object.bytes(key, row.*column->count, row.*column->bytes);
                break;
            case ColumnKind::Flag:
                object.flag(key, row.*column->flag);
                break;
            case ColumnKind::Status:
                object.text(key, statusWord(row.*column->status));
                break;
            case ColumnKind::Time:
                // A time is held in the count member and turned into UTC text; it becomes null
                // when that text is empty.
                object.textOrNull(key, utcTimestamp(row.*column->count));
                break;
            case ColumnKind::ReturnCode: {
                const std::optional<std::int16_t>& rc = row.*column->rc;
                // JsonObject has no member for an optional small number, so the key is written
                // through it and the value appended raw, which is why `out` is passed beside the
                // object.
                object.key(key);
                out += rc ? std::to_string(*rc) : "null";
                break;
            }
        }
    }
}

void appendFileSpace(std::string& out, const FileSpaceOutcome& fs, std::size_t indent) {
    JsonObject object(out, indent);
    appendMembers(object, out, kDocumentFileSpaceColumns, fs);
    object.close();
}

void appendNode(std::string& out, const NodeOutcome& node, std::size_t indent) {
    JsonObject object(out, indent);
    appendMembers(object, out, kDocumentNodeColumns, node);
    object.key("file_spaces");
    // Each file space is an object four spaces deeper than the node, and the closing bracket lines
    // up with the node's members; with none the array is just "[]".
    out += '[';
    for (std::size_t i = 0; i < node.fileSpaces.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        out.append(indent + 4, ' ');
        appendFileSpace(out, node.fileSpaces[i], indent + 4);
    }
    if (!node.fileSpaces.empty()) {
        out += '\n';
        out.append(indent + 2, ' ');
    }
    out += ']';
    object.close();
}

// The comparison with the baseline: its folder and number of nodes, what
// the total change covers and its figures, the nodes new and gone by name,
// then each row of the changes file with the same figures.
void appendComparison(std::string& out, const RunChanges& changes) {
    // Indent 2 because the comparison is a member of the top-level document.
    JsonObject comparison(out, 2);
    comparison.text("baseline", changes.baselineFolder);
    comparison.count("baseline_nodes", static_cast<std::int64_t>(changes.baselineNodes));
    comparison.key("total_change");
    {
        JsonObject total(out, 4);
        total.count("nodes_in_both", static_cast<std::int64_t>(changes.nodesInBoth));
        total.count("nodes_not_told", static_cast<std::int64_t>(changes.nodesNotTold));
        for (std::size_t i = 0; i < kComparedFigures.size(); ++i) {
            // Each figure's total is the net of its ups and downs, null when either side was held
            // at its largest value.
            total.figure(kComparedFigures[i].name, changes.total[i].net());
        }
        total.close();
    }
    for (const auto& [name, rows] :
         {std::pair{"new_nodes", &changes.newRows}, {"gone_nodes", &changes.goneRows}}) {
        comparison.key(name);
        out += '[';
        // The node names of new and of gone nodes are listed on one line, separated by ", ",
        // looked up through the row indices.
        for (std::size_t i = 0; i < rows->size(); ++i) {
            out += i == 0 ? "" : ", ";
            appendJsonString(out, changes.rows[(*rows)[i]].node);
        }
        out += ']';
    }
    comparison.key("rows");
    out += '[';
    for (std::size_t i = 0; i < changes.rows.size(); ++i) {
        const ChangeRow& row = changes.rows[i];
        // Six spaces, matching the indent given to each row's object, so its members sit at eight.
        out += i == 0 ? "\n      " : ",\n      ";
        JsonObject item(out, 6);
        item.text("node", row.node);
        // A node's own row has no file space, so an empty view is passed and null is written.
        item.textOrNull("file_space", row.nodeRow ? std::string_view() : row.fileSpace);
        item.text("presence", presenceWord(row.presence));
        for (const ComparedFigure& figure : kComparedFigures) {
            const std::string name(figure.name);
            // The member names follow the changes file's columns: NAME_before, NAME_after and
            // NAME_change for each figure.
            item.figure(name + "_before", figureBefore(row, figure));
            item.figure(name + "_after", figureAfter(row, figure));
            item.figure(name + "_change", figureChange(row, figure));
        }
        item.close();
    }
    // The closing bracket lines up with the comparison's members at four spaces; an empty list
    // stays "[]".
    out += changes.rows.empty() ? "]" : "\n    ]";
    comparison.close();
}

}  // namespace

std::string versionText(const LibraryVersion& version) {
    return std::to_string(version.version) + "." + std::to_string(version.release) + "." +
           std::to_string(version.level) + "." + std::to_string(version.subLevel);
}

void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string utf8;
    // The text is made UTF-8 first, so every byte of 0x80 and above left afterwards belongs to a
    // UTF-8 sequence and can be copied as it is.
    appendTypedAsUtf8(utf8, text);
    out += '"';
    for (const char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

std::string runDocument(const RunRecord& run, const RunFacts& facts, const RunChanges* changes) {
    std::string out;
    JsonObject document(out, 0);
    document.text("program", "nimbrel-fleet");
    document.text("program_version", kFleetVersion);
    document.text("library_version", versionText(facts.library));
    document.text("adminid", facts.adminid);
    document.text("pattern", facts.pattern);
    document.key("options");
    {
        JsonObject options(out, 2);
        options.text("output_dir", facts.outputDir);
        options.count("jobs", facts.jobs);
        options.flag("verbose", facts.verbose);
        options.flag("resume", facts.resume);
        options.flag("check", facts.check);
        options.key("timeout_seconds");
        // A timeout of 0 means no time limit and is written as null.
        out += facts.timeoutSeconds > 0 ? std::to_string(facts.timeoutSeconds) : "null";
        options.textOrNull("compare", facts.compareDir);
        options.textOrNull("runs", facts.runsRoot);
        // 0: every complete run is kept.
        options.count("keep", facts.keep > 0 ? static_cast<std::int64_t>(facts.keep) : -1);
        options.close();
    }
    document.textOrNull("started", facts.started);
    document.textOrNull("finished", facts.finished);
    document.key("nodes_by_status");
    {
        JsonObject statuses(out, 2);
        for (std::size_t i = 0; i < kAllStatuses.size(); ++i) {
            statuses.count(statusWord(kAllStatuses[i]),
                           static_cast<std::int64_t>(run.totals.byStatus[i]));
        }
        statuses.close();
    }
    document.key("totals");
    {
        // The sums over the nodes whose counts are complete, as the table's.
        JsonObject totals(out, 2);
        // Nodes left out for incomplete counts are taken from all the run's nodes to give those
        // summed.
        totals.count("nodes_counted",
                     static_cast<std::int64_t>(run.nodes.size() - run.totals.incomplete));
        totals.count("nodes_left_out", static_cast<std::int64_t>(run.totals.incomplete));
        totals.count("file_spaces", run.totals.fileSpaces);
        totals.count("des56_backup", run.totals.backup);
        totals.count("des56_archive", run.totals.archive);
        // A count of 0 is passed so the byte sums are always written as numbers.
        totals.bytes("des56_bytes", 0, run.totals.bytes);
        totals.bytes("des56_backup_active_bytes", 0, run.totals.activeBytes);
        totals.bytes("des56_backup_inactive_bytes", 0, run.totals.inactiveBytes);
        totals.count("file_spaces_skipped", run.totals.skipped);
        totals.count("nodes_nothing_matched", static_cast<std::int64_t>(run.totals.matchedNone));
        totals.close();
    }
    // Without a baseline the document has no comparison member at all.
    if (changes != nullptr) {
        document.key("comparison");
        appendComparison(out, *changes);
    }
    document.key("nodes");
    out += '[';
    for (std::size_t i = 0; i < run.nodes.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        appendNode(out, run.nodes[i], 4);
    }
    out += run.nodes.empty() ? "]" : "\n  ]";
    document.close();
    // The document ends with a newline after its closing brace.
    out += '\n';
    return out;
}

}  // namespace nimbrel
