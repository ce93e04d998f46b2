/*
 * Builds the HTML that the fleet's pages share: text escaping, a page start whose head holds the
 * styles and a content security policy, and a page end carrying a table-sorting script. A page is
 * built in three steps: appendPageStart, then the caller's body, then appendPageEnd.
 * appendHtmlText converts text to UTF-8 before escaping it, so the escaped bytes are always UTF-8.
 */
#include "fleet/html_text.h"

#include "text/utf8_text.h"

namespace nimbrel {

namespace {

// Nothing is fetched, whatever a page holds: the styles and the script are
// those inside it, and its pictures inline SVG.
constexpr std::string_view kHead =
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<style>\n"
    "body{font-family:sans-serif;margin:1.5em;color:#222;max-width:75em}\n"
    "h1{font-size:1.5em}h2{font-size:1.2em;margin-top:1.6em}\n"
    "table{border-collapse:collapse;margin:.5em 0}\n"
    "th,td{border:1px solid #bbb;padding:.2em .6em;text-align:left}\n"
    "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}\n"
    "table.sortable th{cursor:pointer;background:#eee}\n"
    "th[aria-sort=ascending]::after{content:\" \\25B2\"}\n"
    "th[aria-sort=descending]::after{content:\" \\25BC\"}\n"
    "tr.bad td{background:#fde8e8}\n"
    ".note{color:#555;font-size:.9em}\n"
    "svg text{font-size:11px;font-family:sans-serif}\n"
    "</style>\n";

// Cells with a data-v attribute sort by its number, and an empty data-v counts as -1, below every
// non-negative number. Other cells sort by text through localeCompare, and so do mixed pairs. A
// click on a heading that is already ascending sorts descending; any other click sorts ascending.
// Re-appending the rows moves them into the new order.
constexpr std::string_view kScript =
    "<script>\n"
    "(function () {\n"
    "  function key(cell) {\n"
    "    var v = cell.getAttribute('data-v');\n"
    "    return v === null ? cell.textContent : (v === '' ? -1 : Number(v));\n"
    "  }\n"
    "  function sortBy(th) {\n"
    "    var table = th.closest('table');\n"
    "    var column = Array.prototype.indexOf.call(th.parentNode.children, th);\n"
    "    var body = table.tBodies[0];\n"
    "    var rows = Array.prototype.slice.call(body.rows);\n"
    "    var up = th.getAttribute('aria-sort') !== 'ascending';\n"
    "    rows.sort(function (a, b) {\n"
    "      var x = key(a.cells[column]), y = key(b.cells[column]);\n"
    "      var order = typeof x === 'number' && typeof y === 'number' ? x - y\n"
    "                  : String(x).localeCompare(String(y));\n"
    "      return up ? order : -order;\n"
    "    });\n"
    "    rows.forEach(function (row) { body.appendChild(row); });\n"
    "    table.querySelectorAll('th').forEach(function (h) { h.removeAttribute('aria-sort'); "
    "});\n"
    "    th.setAttribute('aria-sort', up ? 'ascending' : 'descending');\n"
    "  }\n"
    "  document.querySelectorAll('table.sortable thead th').forEach(function (th) {\n"
    "    th.title = 'Sort by this column';\n"
    "    th.addEventListener('click', function () { sortBy(th); });\n"
    "  });\n"
    "})();\n"
    "</script>\n";

}  // namespace

// Escaping runs over the UTF-8 bytes, so the ISO 8859-1 byte E9 has already become C3 A9. Bytes of
// multibyte sequences never match a case below and pass through unchanged.
void appendHtmlText(std::string& out, std::string_view text) {
    std::string utf8;
    appendTypedAsUtf8(utf8, text);
    for (const char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            // Both quote kinds become entities, so the result fits inside an attribute quoted
            // either way.
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
}

std::string htmlText(std::string_view text) {
    std::string out;
    appendHtmlText(out, text);
    return out;
}

// Only the title is escaped, so a title of "a<b" becomes "a&lt;b".
void appendPageStart(std::string& out, std::string_view title) {
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n";
    out += kHead;
    out += "<title>";
    appendHtmlText(out, title);
    out += "</title>\n</head>\n<body>\n";
}

// The inline script runs where it is parsed, so it must come after every sortable table. A table
// placed after this call would get no click handlers.
void appendPageEnd(std::string& out) {
    out += kScript;
    out += "</body>\n</html>\n";
}

}  // namespace nimbrel
