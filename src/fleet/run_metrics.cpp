/*
 * Builds the run's metrics file as text in the Prometheus exposition format, and reads one value
 * back from an earlier such file. Per-node figures come first: for each family in kNodeFamilies,
 * its HELP and TYPE lines, then the samples of every node in kNodeFigures order, skipping any
 * figure whose count is negative. Run-wide gauges follow in a fixed order: statuses, objects
 * scanned, run info, start and end times, completion, last completed run and projected end. A time
 * family whose value is unknown is left out, HELP and TYPE included. lastCompletedIn recovers the
 * last-completed gauge, so a later run can carry that value forward.
 */
#include "fleet/run_metrics.h"

#include <algorithm>
#include <charconv>

#include "fleet/output_columns.h"
#include "fleet/utc_time.h"
#include "survey/saturating_sums.h"
#include "text/utf8_text.h"

namespace nimbrel {

namespace {

// A family of gauges with its help line.
struct Family {
    std::string_view name;
    std::string_view help;
};

constexpr Family kObjects = {
    "nimbrel_fleet_des56_objects",
    "DES-56 objects left on the node, by kind; none for a node whose counts are not known."};
constexpr Family kBackupObjects = {"nimbrel_fleet_des56_backup_objects",
                                   "DES-56 backup objects left on the node, active or inactive."};
constexpr Family kBytes = {"nimbrel_fleet_des56_bytes",
                           "Size estimates of the node's DES-56 objects, by kind."};
constexpr Family kBackupBytes = {
    "nimbrel_fleet_des56_backup_bytes",
    "Size estimates of the node's DES-56 backup objects, active or inactive."};
constexpr Family kObjectsScanned = {
    "nimbrel_fleet_node_objects_scanned",
    "Objects of every kind that the node's survey fetched from the server."};

// The families of a node's figures, in the file's order.
constexpr const Family* kNodeFamilies[] = {&kObjects, &kBackupObjects, &kBytes, &kBackupBytes,
                                           &kObjectsScanned};

// A node's figure: its column, the family it goes to and the label that
// tells it apart there.
struct NodeFigure {
    const NodeColumn* column;
    const Family* family;
    std::string_view label;  // name="value", or empty
};

// The order of the entries sets the order of a node's samples within each family. An empty label
// gives a sample that carries only the node label.
constexpr NodeFigure kNodeFigures[] = {
    {&nodeColumn("des56_backup"), &kObjects, "kind=\"backup\""},
    {&nodeColumn("des56_archive"), &kObjects, "kind=\"archive\""},
    {&nodeColumn("des56_backup_active"), &kBackupObjects, "state=\"active\""},
    {&nodeColumn("des56_backup_inactive"), &kBackupObjects, "state=\"inactive\""},
    {&nodeColumn("des56_backup_bytes"), &kBytes, "kind=\"backup\""},
    {&nodeColumn("des56_archive_bytes"), &kBytes, "kind=\"archive\""},
    {&nodeColumn("des56_backup_active_bytes"), &kBackupBytes, "state=\"active\""},
    {&nodeColumn("des56_backup_inactive_bytes"), &kBackupBytes, "state=\"inactive\""},
    {&nodeColumn("objects_scanned"), &kObjectsScanned, ""},
};

// The help text is written unescaped, so these help strings must not contain a backslash or a line
// feed.
void appendFamily(std::string& out, std::string_view name, std::string_view help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += " gauge\n";
}

// A label's value as the format takes it: UTF-8, with a backslash, a double
// quote and a line feed escaped.
void appendLabelValue(std::string& out, std::string_view bytes) {
    // Converts to UTF-8 first, as the test shows with an ISO 8859-1 byte becoming two bytes, and
    // then escapes the converted text. For example, the name led"ger\1 followed by a line feed
    // becomes led\"ger\\1\n.
    std::string text;
    appendTypedAsUtf8(text, bytes);
    for (const char ch : text) {
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += ch;
        }
    }
}

// std::to_string prints every digit, so the largest uint64_t appears as 18446744073709551615,
// never in exponent form.
template <typename Number>
void appendSample(std::string& out, std::string_view name, std::string_view labels, Number value) {
    out += name;
    if (!labels.empty()) {
        out += '{';
        out += labels;
        out += '}';
    }
    out += ' ';
    out += std::to_string(value);
    out += '\n';
}

// The node's value of `column`, when it is known.
bool nodeValue(const NodeOutcome& node, const NodeColumn& column, std::uint64_t& value) {
    // Reads the count through a member pointer; a negative count means unknown. For a Bytes column
    // the count still decides whether the value is known, and the bytes member supplies the value.
    // The test's payroll node, whose archive count is unknown, gets no archive sample of either
    // kind.
    const std::int64_t count = node.*column.count;
    if (count < 0) {
        return false;
    }
    value =
        column.kind == ColumnKind::Bytes ? node.*column.bytes : static_cast<std::uint64_t>(count);
    return true;
}

void appendNodeFamilies(std::string& out, const RunRecord& run) {
    // Family is the outer loop, so each family's HELP and TYPE lines appear once, followed by the
    // samples of every node.
    for (const Family* family : kNodeFamilies) {
        appendFamily(out, family->name, family->help);
        for (const NodeOutcome& node : run.nodes) {
            std::string labels = "node=\"";
            appendLabelValue(labels, node.name);
            labels += '"';
            for (const NodeFigure& figure : kNodeFigures) {
                std::uint64_t value = 0;
                if (figure.family != family || !nodeValue(node, *figure.column, value)) {
                    continue;
                }
                // Copies the node label for each figure, because the node part is reused by every
                // figure of that node.
                std::string all = labels;
                if (!figure.label.empty()) {
                    all += ',';
                    all += figure.label;
                }
                appendSample(out, family->name, all, value);
            }
        }
    }
}

// A time of the facts, ISO 8601 there, as seconds since the epoch; -1 when
// it is none.
std::int64_t secondsOf(std::string_view timestamp) {
    std::int64_t seconds = -1;
    // A timestamp that fails to parse, an empty one included, gives -1, so appendTime leaves its
    // family out.
    return parseUtcTimestamp(timestamp, seconds) ? seconds : -1;
}

void appendTime(std::string& out, std::string_view name, std::string_view help,
                std::int64_t seconds) {
    if (seconds >= 0) {
        appendFamily(out, name, help);
        appendSample(out, name, "", seconds);
    }
}

}  // namespace

std::string runMetrics(const RunRecord& run, const RunFacts& facts, const MetricsFacts& more) {
    std::string out;
    appendNodeFamilies(out, run);

    appendFamily(out, "nimbrel_fleet_nodes", "Nodes of the run by how their survey ended.");
    // byStatus is indexed in step with kAllStatuses. Every status gets a sample, zero counts
    // included.
    for (std::size_t i = 0; i < kAllStatuses.size(); ++i) {
        std::string labels = "status=\"";
        labels += statusWord(kAllStatuses[i]);
        labels += '"';
        appendSample(out, "nimbrel_fleet_nodes", labels, run.totals.byStatus[i]);
    }
    // Adds only the known counts, through addCounts. An empty run, or one with no known count,
    // prints 0.
    std::int64_t scanned = 0;
    for (const NodeOutcome& node : run.nodes) {
        if (node.objectsScanned >= 0) {
            scanned = addCounts(scanned, node.objectsScanned);
        }
    }
    appendFamily(out, "nimbrel_fleet_objects_scanned",
                 "Objects of every kind that the run's surveys fetched, over the nodes whose "
                 "count is known.");
    appendSample(out, "nimbrel_fleet_objects_scanned", "", scanned);

    std::string info = "admin_id=\"";
    appendLabelValue(info, facts.adminid);
    info += "\",pattern=\"";
    appendLabelValue(info, facts.pattern);
    info += '"';
    appendFamily(out, "nimbrel_fleet_run_info",
                 "The run's administrator ID and file space pattern; always 1.");
    // The value is always 1; the facts travel in the labels.
    appendSample(out, "nimbrel_fleet_run_info", info, 1);
    appendTime(out, "nimbrel_fleet_run_start_timestamp_seconds", "When the run started.",
               secondsOf(facts.started));
    appendTime(out, "nimbrel_fleet_run_end_timestamp_seconds", "When the run ended.",
               secondsOf(facts.finished));
    appendFamily(out, "nimbrel_fleet_run_completed",
                 "1 when the run went through its whole node list and wrote its summaries.");
    appendSample(out, "nimbrel_fleet_run_completed", "", more.completed ? 1 : 0);
    // A negative lastCompleted, the default, leaves this family out; projectedEnd below works the
    // same way.
    appendTime(out, kLastCompletedMetric, "When the newest run that completed ended.",
               more.lastCompleted);
    appendTime(out, "nimbrel_fleet_projected_end_timestamp_seconds",
               "When the last DES-56 object would be gone at the pace of the last runs.",
               more.projectedEnd);
    return out;
}

// Scans line by line and returns the first line that holds the metric name, a space and a whole
// non-negative number. A matching line whose value is not valid is skipped, and the scan goes on.
std::int64_t lastCompletedIn(std::string_view bytes) {
    const std::string start = std::string(kLastCompletedMetric) + " ";
    for (std::size_t at = 0; at < bytes.size();) {
        // When no line feed is left, find gives npos and min clamps it to the size, so a last line
        // without a line end is still read. at then passes the size, and the loop ends.
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        const std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        // The space in start keeps a longer metric name with the same prefix from matching.
        if (!line.starts_with(start)) {
            continue;
        }
        const std::string_view digits = line.substr(start.size());
        std::int64_t seconds = -1;
        const auto [next, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
        // The rest of the line must be digits only. "1e9" stops at 'e' and is rejected; "-5"
        // parses but is rejected as negative. A trailing carriage return or space also fails the
        // check.
        if (error == std::errc() && next == digits.data() + digits.size() && seconds >= 0) {
            return seconds;
        }
    }
    return -1;
}

}  // namespace nimbrel
