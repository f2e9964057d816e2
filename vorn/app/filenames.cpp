// filenames.cpp: file-name completion (see filenames.h).
#include "vorn/app/filenames.h"

#include "vorn/files/files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vorn {

// Completes a path by splitting it at its last slash, listing the folder before it and keeping the
// entries that begin with the rest. complete_file_name passes those matches to shared_start and
// takes the result only when it is longer than what was typed. Matches carry the folder as typed,
// not as resolved, so a leading "~/" stays in them.
std::vector<std::string> file_name_matches(const std::string &typed, bool folders_only) {
    namespace fs = std::filesystem;
    const size_t slash = typed.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
    const std::string start = typed.substr(folder.size());
    // Where the folder part lies: absolute, under the home folder, or in the default path.
    std::string where = folder;
    if (where.rfind("~/", 0) == 0) {
        const char *home = std::getenv("HOME");
        if (!home) return {};
        where = std::string(home) + where.substr(1);
    } else if (where.empty() || where[0] != '/') {
        const std::string &base = path_default_folder();
        where = (base.empty() ? std::string(".") : base) + "/" + where;
    }
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that cannot be opened sets ec, so the loop never runs and the list is empty.
    for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, start.size(), start) != 0) continue;
        if (name[0] == '.' && (start.empty() || start[0] != '.')) continue;
        std::error_code kind;
        const bool folder_entry = it->is_directory(kind);  // a link to a folder is one too
        if (folders_only && !folder_entry) continue;
        out.push_back(folder + name + (folder_entry ? "/" : ""));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string shared_start(const std::vector<std::string> &words) {
    std::string shared = words.empty() ? std::string() : words[0];
    for (const std::string &w : words) {
        size_t n = 0;
        while (n < shared.size() && n < w.size() && shared[n] == w[n]) ++n;
        // The shared start can only shrink: "data1" and then "data2" leave "data".
        shared.resize(n);
    }
    return shared;
}

std::string complete_file_name(const std::string &typed, bool *unique) {
    const std::vector<std::string> matches = file_name_matches(typed);
    if (unique) *unique = matches.size() == 1;
    const std::string shared = shared_start(matches);
    // With no match the shared start is empty, and the typed text stands.
    return shared.size() > typed.size() ? shared : typed;
}

}  // namespace vorn
