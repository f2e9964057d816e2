// filenames.h: file names completed as they are typed, at the vorn> prompt and in the windows'
// file prompts. A relative name lies in the default path, as the file calls take it.
#pragma once

#include <string>
#include <vector>

namespace vorn {

// The files and folders whose names begin with `typed` (a name as typed, perhaps after a
// folder: "sub/da", "/tmp/x", "~/"), each as it would be typed whole, a folder's with '/'
// after it; names beginning with '.' only when what is typed of the name does. In name order.
// folders_only: folders alone.
std::vector<std::string> file_name_matches(const std::string &typed, bool folders_only = false);

// The longest start that all the words share (empty for none).
std::string shared_start(const std::vector<std::string> &words);

// What Tab makes of a typed name: the one match whole, else the longest start that all the
// matches share (the name as it was when they share no more). *unique tells whether there was
// exactly one match.
std::string complete_file_name(const std::string &typed, bool *unique = nullptr);

}  // namespace vorn
