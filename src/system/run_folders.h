// The folders of a root that holds one folder per run: its entries listed,
// and a symbolic link in it moved to another entry in one step.
#pragma once

#include <string>
#include <vector>

namespace nimbrel {

/// An entry of a folder.
struct FolderEntry {
    std::string name;
    bool folder = false;  ///< a folder itself, not a link to one
};

/// Lists the entries of the folder `path`, "." and ".." left out, in no
/// order: 0, or the error number why it cannot be read.
int listFolder(const std::string& path, std::vector<FolderEntry>& entries);

/// Whether `path` is a folder, not following a symbolic link.
bool isFolder(const std::string& path);

/// Gives the entry `from` the name `to` in one step (both in one folder):
/// 0, or the error number why not.
int renameEntry(const std::string& from, const std::string& to);

/// Makes `link` a symbolic link to `target` in one step: a new link beside
/// it, renamed over the link that `link` was, so that a reader finds the
/// old target or the new one and never none. A `link` that is there and is
/// no symbolic link is left as it is: EISDIR for a folder, EEXIST for
/// anything else. 0, or the error number why not, with nothing left beside
/// it.
int replaceLink(const std::string& target, const std::string& link);

}  // namespace nimbrel
