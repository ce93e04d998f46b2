/*
 * Renders the history page from run rows, oldest first: the projection paragraph, a chart of
 * objects and a chart of bytes as inline SVG, then the table of runs, newest first. A count below
 * zero means the figure is not known: charts skip such points and the table leaves the cell empty.
 * projectEnd picks the last runs and the pace, and the paragraph finds the same first row again
 * from projection.runs. Sums held at their largest value come back from double through the kPast
 * limits instead of being converted out of range.
 */
#include "fleet/history_page.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "fleet/html_text.h"
#include "fleet/readable_numbers.h"
#include "fleet/utc_time.h"
#include "survey/saturating_sums.h"

namespace nimbrel {

namespace {

// Chart geometry in SVG units: the plot is 760 - 90 - 150 = 520 wide and 260 - 20 - 40 = 200 high.
constexpr double kWidth = 760;
constexpr double kHeight = 260;
constexpr double kLeft = 90;    // room for the scale's labels
constexpr double kRight = 150;  // room for the legend
constexpr double kTop = 20;
constexpr double kBottom = 40;  // room for the dates
// At most this many date labels along the time axis.
constexpr std::size_t kMostDates = 8;
// A hundred years of 365.25 days, the limit behind the page's "within a hundred years".
constexpr double kMostDaysLeft = 36525;

// Unknown (-1) when either the backup or the archive count is unknown, the sum otherwise.
std::int64_t objectsOf(const RunHistoryRow& row) {
    return row.backup >= 0 && row.archive >= 0 ? row.backup + row.archive : -1;
}

// A series of a chart: what it shows of a run, -1 when not known.
struct Series {
    // Shown in the legend and in each point's tooltip.
    const char* name;
    // Set on each point's circle.
    const char* cssClass;
    const char* colour;
    // Returns -1 for a run whose figure is not known, which skips that run's point.
    double (*value)(const RunHistoryRow&);
};

double known(std::int64_t count) {
    return count >= 0 ? static_cast<double>(count) : -1;
}

// The first series, All, is drawn with the thicker line.
const Series kObjectSeries[] = {
    {"All", "all", "#222", [](const RunHistoryRow& r) { return known(objectsOf(r)); }},
    {"Backup, active", "active", "#c0392b",
     [](const RunHistoryRow& r) { return known(r.backupActive); }},
    {"Backup, inactive", "inactive", "#e67e22",
     [](const RunHistoryRow& r) { return known(r.backupInactive); }},
    {"Archive", "archive", "#2e86c1", [](const RunHistoryRow& r) { return known(r.archive); }},
};

const Series kByteSeries[] = {
    {"All", "all", "#222",
     [](const RunHistoryRow& r) {
         // The byte fields have no unknown mark of their own, so a byte figure is shown only when
         // the matching object count is known.
         return objectsOf(r) >= 0 ? static_cast<double>(addBytes(r.backupBytes, r.archiveBytes))
                                  : -1;
     }},
    {"Backup", "backup", "#c0392b",
     [](const RunHistoryRow& r) {
         return r.backup >= 0 ? static_cast<double>(r.backupBytes) : -1;
     }},
    {"Archive", "archive", "#2e86c1",
     [](const RunHistoryRow& r) {
         return r.archive >= 0 ? static_cast<double>(r.archiveBytes) : -1;
     }},
};

// A coordinate with one decimal.
std::string number(double value) {
    // Fixed notation with one decimal, so 90 becomes "90.0".
    char text[32];
    const std::to_chars_result end =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed, 1);
    return std::string(std::begin(text), end.ptr);
}

std::string dateOf(std::int64_t seconds) {
    // The date part of the UTC timestamp, for example "2026-12-06".
    return utcTimestamp(seconds).substr(0, 10);
}

// Past the integers: 2^64 and 2^63, which a sum held at its largest value
// (2^64 - 1 bytes, 2^63 - 1 objects) becomes as a double. Such a double
// turned back into the integer would be out of its range, which is
// undefined; it is the largest value instead.
constexpr double kPastBytes = 18446744073709551616.0;
constexpr double kPastCount = 9223372036854775808.0;

// A count back from a double, held at the largest count.
std::int64_t countOf(double value) {
    // A saturated count of 2^63 - 1 becomes the double 2^63, which is held here at kMostCount.
    return value >= kPastCount ? kMostCount : static_cast<std::int64_t>(value);
}

// With bytes, 2^64 - 1 comes back as kMostBytes and reads "16.0 EiB"; counts are grouped, such as
// "9,223,372,036,854,775,807".
std::string readable(double value, bool bytes) {
    if (bytes) {
        return binaryBytes(value >= kPastBytes ? kMostBytes : static_cast<std::uint64_t>(value));
    }
    return groupedCount(countOf(value));
}

// A chart of `series` over the runs, a point for each run on each line,
// the runs placed by their start in time.
template <std::size_t N>
void appendChart(std::string& out, const char* id, const char* title,
                 const std::vector<RunHistoryRow>& rows, const Series (&series)[N], bool bytes) {
    // Each run's start in seconds. A start that cannot be parsed counts as 0, which also becomes
    // the axis's earliest time.
    std::vector<std::int64_t> when;
    for (const RunHistoryRow& row : rows) {
        std::int64_t seconds = 0;
        when.push_back(parseUtcTimestamp(row.runStarted, seconds) ? seconds : 0);
    }
    const std::int64_t first = when.empty() ? 0 : *std::min_element(when.begin(), when.end());
    const std::int64_t last = when.empty() ? 0 : *std::max_element(when.begin(), when.end());
    // Starts at 0, so unknown values of -1 never raise the scale and the scale always begins at 0.
    double most = 0;
    for (const RunHistoryRow& row : rows) {
        for (const Series& s : series) {
            most = std::max(most, s.value(row));
        }
    }
    const double plotWidth = kWidth - kLeft - kRight;
    const double plotHeight = kHeight - kTop - kBottom;
    // Places runs linearly between the earliest and latest start. When they coincide, as with a
    // single run, every point sits at the centre, 90 + 260 = 350.
    const auto x = [&](std::size_t i) {
        return last == first ? kLeft + plotWidth / 2
                             : kLeft + plotWidth * static_cast<double>(when[i] - first) /
                                           static_cast<double>(last - first);
    };
    // SVG's y grows downward, so the value is taken from the bottom at 220. With most 4000, a
    // value of 3000 lands at 20 + 200 - 150 = 70; with most 0 every point lies on the bottom.
    const auto y = [&](double value) {
        return kTop + plotHeight - (most > 0 ? plotHeight * value / most : 0);
    };
    out += "<h2>";
    out += title;
    out += "</h2>\n<svg id=\"";
    out += id;
    out += "\" role=\"img\" width=\"" + number(kWidth) + "\" height=\"" + number(kHeight) +
           "\" viewBox=\"0 0 " + number(kWidth) + " " + number(kHeight) + "\">\n<title>";
    out += title;
    out += "</title>\n";
    // The scale: 0 and the highest value, and the axes.
    out += "<line x1=\"" + number(kLeft) + "\" y1=\"" + number(kTop) + "\" x2=\"" + number(kLeft) +
           "\" y2=\"" + number(kTop + plotHeight) + "\" stroke=\"#888\"/>\n";
    out += "<line x1=\"" + number(kLeft) + "\" y1=\"" + number(kTop + plotHeight) + "\" x2=\"" +
           number(kLeft + plotWidth) + "\" y2=\"" + number(kTop + plotHeight) +
           "\" stroke=\"#888\"/>\n";
    out += "<text x=\"" + number(kLeft - 6) + "\" y=\"" + number(kTop + plotHeight + 4) +
           "\" text-anchor=\"end\">" + readable(0, bytes) + "</text>\n";
    out += "<text x=\"" + number(kLeft - 6) + "\" y=\"" + number(kTop + 4) +
           "\" text-anchor=\"end\">" + readable(most, bytes) + "</text>\n";
    // The runs' dates, as many as there is room for.
    const std::size_t step = (rows.size() + kMostDates - 1) / kMostDates;
    for (std::size_t i = 0; i < rows.size(); i += std::max<std::size_t>(step, 1)) {
        out += "<text class=\"date\" x=\"" + number(x(i)) + "\" y=\"" +
               number(kTop + plotHeight + 18) + "\" text-anchor=\"middle\">" + dateOf(when[i]) +
               "</text>\n";
    }
    // Each series becomes a polyline through its known points, a circle with a tooltip per point,
    // and a legend entry. Skipped runs make the line join their neighbours.
    for (std::size_t k = 0; k < N; ++k) {
        const Series& s = series[k];
        std::string line;
        std::string points;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double value = s.value(rows[i]);
            if (value < 0) {
                continue;
            }
            line += (line.empty() ? "" : " ") + number(x(i)) + "," + number(y(value));
            points += "<circle class=\"" + std::string(s.cssClass) + "\" cx=\"" + number(x(i)) +
                      "\" cy=\"" + number(y(value)) + "\" r=\"3.5\" fill=\"" + s.colour +
                      "\"><title>" + htmlText(rows[i].run) + ", " + s.name + ": " +
                      readable(value, bytes) + "</title></circle>\n";
        }
        out += "<polyline fill=\"none\" stroke=\"" + std::string(s.colour) + "\" stroke-width=\"" +
               (k == 0 ? "2.5" : "1.5") + "\" points=\"";
        out += line;
        out += "\"/>\n";
        out += points;
        // Legend entries stack 16 units apart from the top of the plot.
        const double legendY = kTop + 16.0 * static_cast<double>(k);
        out += "<rect x=\"" + number(kWidth - kRight + 14) + "\" y=\"" + number(legendY) +
               "\" width=\"12\" height=\"3\" fill=\"" + s.colour + "\"/><text x=\"" +
               number(kWidth - kRight + 30) + "\" y=\"" + number(legendY + 5) + "\">" + s.name +
               "</text>\n";
    }
    out += "</svg>\n";
}

// data-v holds the plain number and the cell the grouped one. Both are empty when the count is
// unknown.
void appendCount(std::string& out, std::int64_t count) {
    out += "<td class=\"n\" data-v=\"" + (count >= 0 ? std::to_string(count) : std::string()) +
           "\">" + (count >= 0 ? groupedCount(count) : std::string()) + "</td>";
}

void appendRuns(std::string& out, const std::vector<RunHistoryRow>& rows,
                const std::vector<RunFolder>& runs) {
    out +=
        "<h2>Runs</h2>\n<table id=\"runs\" class=\"sortable\">\n<thead><tr><th>Run</th>"
        "<th>Finished</th><th class=\"n\">Nodes</th><th class=\"n\">Not ok</th>"
        "<th class=\"n\">Backup, active</th><th class=\"n\">Backup, inactive</th>"
        "<th class=\"n\">Archive</th><th class=\"n\">All objects</th>"
        "<th class=\"n\">Bytes</th></tr></thead>\n<tbody>\n";
    // Walks the rows backwards so the newest run comes first.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // Links only to a complete folder whose name equals the row's run.
        const bool kept = std::any_of(runs.begin(), runs.end(), [&](const RunFolder& run) {
            return run.complete && run.name == row->run;
        });
        out += "<tr><td data-v=\"";
        std::int64_t seconds = 0;
        // The start cell's data-v is the start in seconds, empty when the timestamp does not
        // parse.
        out += parseUtcTimestamp(row->runStarted, seconds) ? std::to_string(seconds) : "";
        out += "\">";
        if (kept) {
            out += "<a href=\"" + htmlText(row->run) + "/nimbrel_fleet.html\">";
        }
        appendHtmlText(out, row->runStarted);
        out += kept ? "</a>" : "";
        out += "</td><td>";
        appendHtmlText(out, row->runFinished);
        out += "</td>";
        appendCount(out, row->nodes);
        appendCount(out, row->nodes - row->ok);
        appendCount(out, row->backupActive);
        appendCount(out, row->backupInactive);
        appendCount(out, row->archive);
        appendCount(out, objectsOf(*row));
        // Bytes are shown only when the object counts are known, the same rule the byte chart
        // follows.
        const bool bytesKnown = objectsOf(*row) >= 0;
        const std::uint64_t bytes = addBytes(row->backupBytes, row->archiveBytes);
        out += "<td class=\"n\" data-v=\"" + (bytesKnown ? std::to_string(bytes) : "") + "\">" +
               (bytesKnown ? binaryBytes(bytes) : "") + "</td></tr>\n";
    }
    out +=
        "</tbody>\n</table>\n<p class=\"note\">A run whose folder has been removed "
        "(--keep) keeps its row, without a link.</p>\n";
}

void appendProjection(std::string& out, const std::vector<RunHistoryRow>& rows) {
    out += "<h2>When the migration would end</h2>\n<p id=\"projection\">";
    const Projection projection = projectEnd(rows);
    // Checked first because projectEnd reports a last count of 0 as not falling, which would
    // otherwise read "have not fallen".
    if (!rows.empty() && objectsOf(rows.back()) == 0) {
        out += "No DES-56 object is left.";
    } else if (!projection.falling) {
        out +=
            "The DES-56 objects left have not fallen over the last runs: no end can be "
            "told.";
    } else if (projection.end < 0) {
        out +=
            "The DES-56 objects left fall too slowly over the last runs for an end to be "
            "told within a hundred years.";
    } else {
        // The same first row that projectEnd took the pace from; projection.runs is at least 2
        // here.
        const RunHistoryRow& from = rows[rows.size() - projection.runs];
        out += "At the pace of the last " + std::to_string(projection.runs) + " runs, from " +
               htmlText(from.runStarted.substr(0, 10)) + " to " +
               htmlText(rows.back().runStarted.substr(0, 10)) + ", " +
               groupedCount(countOf(std::round(projection.perDay))) +
               " DES-56 objects fewer a day, the " + groupedCount(objectsOf(rows.back())) +
               " left would be gone about <strong>" + dateOf(projection.end) + "</strong>.";
    }
    out +=
        "</p>\n<p class=\"note\">How this is told: the pace is the fall of all DES-56 "
        "objects (backup and archive) from the first to the last of the last " +
        std::to_string(kPaceRuns) +
        " runs (or of every run, when there are fewer), divided by the days between their "
        "starts; the objects left at the last run, divided by that pace, are the days that "
        "remain after it.</p>\n";
}

}  // namespace

// Uses the last min(rows, kPaceRuns) runs and needs at least two. On any failed condition it
// returns the defaults: not falling and end -1.
Projection projectEnd(const std::vector<RunHistoryRow>& rows) {
    Projection projection;
    const std::size_t runs = std::min(rows.size(), kPaceRuns);
    if (runs < 2) {
        return projection;
    }
    const RunHistoryRow& from = rows[rows.size() - runs];
    const RunHistoryRow& to = rows.back();
    std::int64_t start = 0;
    std::int64_t end = 0;
    // Gives up when the first count is unknown, the last is unknown or zero, the figure did not
    // fall, a start does not parse, or the last start is not later.
    if (objectsOf(from) < 0 || objectsOf(to) <= 0 || objectsOf(to) >= objectsOf(from) ||
        !parseUtcTimestamp(from.runStarted, start) || !parseUtcTimestamp(to.runStarted, end) ||
        end <= start) {
        return projection;
    }
    projection.falling = true;
    projection.runs = runs;
    // Example: 4000 objects fall to 3000 over 7 days, so perDay is about 142.86. The 3000 left
    // take 21 days, and the end is the last start plus 21 × 86400 s.
    const double days = static_cast<double>(end - start) / 86400.0;
    projection.perDay = static_cast<double>(objectsOf(from) - objectsOf(to)) / days;
    // A pace so slow that the end lies past any calendar's use is told as none.
    const double daysLeft = static_cast<double>(objectsOf(to)) / projection.perDay;
    // At 36525 days or more, end stays -1 while falling stays true, which the page reports as too
    // slow. A pace of 1 object per 7 days with 1,000,000,000 left is one such case.
    if (daysLeft < kMostDaysLeft) {
        projection.end = end + static_cast<std::int64_t>(daysLeft * 86400.0);
    }
    return projection;
}

std::string historyPage(const std::vector<RunHistoryRow>& rows,
                        const std::vector<RunFolder>& runs) {
    std::string out;
    // The page's parts come in a fixed order: the projection, the object chart, the byte chart,
    // then the runs table.
    appendPageStart(out, "nimbrel-fleet: the history of the runs");
    out += "<h1>DES-56 objects left, run by run</h1>\n";
    appendProjection(out, rows);
    appendChart(out, "objects", "DES-56 objects left", rows, kObjectSeries, false);
    appendChart(out, "bytes", "DES-56 bytes left", rows, kByteSeries, true);
    appendRuns(out, rows, runs);
    appendPageEnd(out);
    return out;
}

}  // namespace nimbrel
