// What the fleet's two pages share: text made safe for HTML, and the
// page's frame, with its styles and its script inside it, so that a page
// is one file that fetches nothing.
#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

/// Appends `text` as HTML text, also fit for a quoted attribute: "&", "<",
/// ">", '"' and "'" as entities; bytes that are not UTF-8 taken as
/// ISO 8859-1.
void appendHtmlText(std::string& out, std::string_view text);

/// `text` as appendHtmlText appends it.
std::string htmlText(std::string_view text);

/// Appends the page's start up to its body's first element: the document
/// type, the head with `title` (escaped) and the styles, and <body>.
void appendPageStart(std::string& out, std::string_view title);

/// Appends the page's end: the script that sorts a table of class
/// "sortable" by the column whose heading is clicked (by each cell's
/// "data-v" number when it has one, else by its text), and </html>.
void appendPageEnd(std::string& out);

}  // namespace nimbrel
