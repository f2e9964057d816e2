// paths.cpp: folder ids, the search path, locating files, dialogs answered from a queue, and
// file usage reports.
#include "vorn/files/files.h"
#include "vorn/runtime/internal.h"

#include <deque>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace vorn {
namespace {

std::vector<std::string> &folders() {  // path id i + 1 is folders[i]
    static auto *v = new std::vector<std::string>;
    return *v;
}
std::string &default_folder() {
    static auto *s = new std::string;
    return *s;
}
std::vector<std::string> &search() {
    static auto *v = new std::vector<std::string>;
    return *v;
}
struct Answer {
    bool cancel;
    std::string file;  // absolute
};
std::deque<Answer> &answers() {
    static auto *q = new std::deque<Answer>;
    return *q;
}

std::string normal(const std::string &dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec) return {};
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

bool is_file(const std::string &f) {
    std::error_code ec;
    return fs::is_regular_file(f, ec);
}

vn_fourcc file_type(const std::string &f) {
    char head[8] = {};
    std::ifstream in(f, std::ios::binary);
    in.read(head, 8);
    static const char magic[8] = {'V', 'N', 'B', 'I', 'N', '1', '\r', '\n'};
    return in.gcount() == 8 && std::memcmp(head, magic, 8) == 0 ? VN_FILETYPE_BINARY : VN_FILETYPE_TEXT;
}

bool type_accepted(vn_fourcc t, const vn_fourcc *typelist, short numtypes) {
    if (numtypes <= 0 || !typelist) return true;
    for (short i = 0; i < numtypes; ++i)
        if (typelist[i] == t) return true;
    return false;
}

// Length of a name buffer's text; VN_MAX_PATH_CHARS when it is not terminated inside it.
size_t name_len(const char *name) { return strnlen(name, VN_MAX_PATH_CHARS); }

// Splits an absolute file name into its folder id and bare name and fills the caller's
// buffers. False when the folder cannot get an id or the name does not fit.
bool settle(const std::string &file, char *name, vn_pathid *path, vn_fourcc *type) {
    fs::path p(file);
    std::string bare = p.filename().string();
    if (bare.empty() || bare.size() >= VN_MAX_PATH_CHARS) return false;
    vn_pathid id = path_for_folder(p.parent_path().string());
    if (!id) return false;
    std::memcpy(name, bare.c_str(), bare.size() + 1);
    if (path) *path = id;
    if (type) *type = file_type(file);
    return true;
}

}  // namespace

vn_pathid path_for_folder(const std::string &dir) {
    std::string d = normal(dir);
    if (d.empty()) return 0;
    auto &v = folders();
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == d) return (vn_pathid)(i + 1);
    if (v.size() >= 32767) return 0;
    v.push_back(d);
    return (vn_pathid)v.size();
}

std::string path_folder(vn_pathid path) {
    auto &v = folders();
    if (path < 1 || (size_t)path > v.size()) return {};
    return v[(size_t)path - 1];
}

void path_set_default(const std::string &dir) { default_folder() = normal(dir); }

void path_add_search(const std::string &dir) {
    std::string d = normal(dir);
    if (d.empty()) return;
    for (auto &s : search())
        if (s == d) return;
    search().push_back(d);
    path_for_folder(d);
}

void dialog_queue_file(const std::string &file) {
    std::string f = file;
    if (f.empty() || f[0] != '/') f = path_folder(path_getdefault()) + "/" + f;
    answers().push_back({false, fs::path(f).lexically_normal().string()});
}
void dialog_queue_cancel() { answers().push_back({true, {}}); }
void dialog_clear() { answers().clear(); }

namespace {
DialogAsker g_asker = nullptr;
DialogLaterAsker g_later = nullptr;

std::string absolute_answer(const std::string &f) {
    std::string full = f[0] == '/' ? f : path_folder(path_getdefault()) + "/" + f;
    return fs::path(full).lexically_normal().string();
}
}  // namespace

void dialog_set_asker(DialogAsker ask) { g_asker = ask; }
void dialog_set_later_asker(DialogLaterAsker ask) { g_later = ask; }

bool dialog_ask_later(bool save, const std::string &suggested, DialogAnswer answer) {
    if (!g_later || !answers().empty()) return false;
    return g_later(save, suggested, [answer = std::move(answer)](const std::string &f) {
        if (!f.empty()) answer(absolute_answer(f));
    });
}

vn_err dialog_settle_save(const std::string &file, char *name, vn_pathid *path) {
    fs::path p(file);
    std::error_code ec;
    if (!fs::is_directory(p.parent_path(), ec)) {
        console_line(Level::error, acting_object(), "save: no such folder \"%s\"",
                     p.parent_path().string().c_str());
        return VN_ERR_NOT_FOUND;
    }
    if (!settle(file, name, path, nullptr)) {
        console_line(Level::error, acting_object(), "save: name too long \"%s\"", file.c_str());
        return VN_ERR_BAD_ARG;
    }
    return VN_ERR_NONE;
}

}  // namespace vorn

using namespace vorn;

namespace {

// The next queued answer, else the window's; false (with the console note when no one could
// answer) when the user cancels. `suggested` is the name the caller offers.
bool next_answer(std::string &file, bool save, const char *suggested) {
    auto &q = answers();
    if (q.empty() && g_asker) {
        std::string f(suggested, name_len(suggested));
        if (!g_asker(save, f) || f.empty()) return false;
        file = absolute_answer(f);
        return true;
    }
    if (q.empty()) {
        post("no dialog answer queued: cancelled");
        return false;
    }
    Answer a = q.front();
    q.pop_front();
    if (a.cancel) return false;
    file = a.file;
    return true;
}

}  // namespace

extern "C" {

VN_EXPORT vn_pathid path_getdefault(void) {
    if (default_folder().empty()) path_set_default(".");
    return path_for_folder(default_folder());
}

VN_EXPORT vn_err path_topathname(vn_pathid path, const char *name, char *out) {
    if (!out || !name) return VN_ERR_BAD_ARG;
    if (name_len(name) >= VN_MAX_PATH_CHARS) return VN_ERR_BAD_ARG;
    std::string full;
    if (name[0] == '/') full = name;
    else {
        std::string folder = path_folder(path);
        if (folder.empty()) return VN_ERR_BAD_ARG;
        full = *name ? folder + "/" + name : folder;
    }
    if (full.size() >= VN_MAX_PATH_CHARS) return VN_ERR_BAD_ARG;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return VN_ERR_NONE;
}

VN_EXPORT vn_err path_frompathname(const char *name, vn_pathid *path, char *filename) {
    if (!name || !path || !filename || !*name) return VN_ERR_BAD_ARG;
    size_t n = name_len(name);
    if (n >= VN_MAX_PATH_CHARS) return VN_ERR_BAD_ARG;
    fs::path p(std::string(name, n));
    if (p.is_relative()) p = fs::path(path_folder(path_getdefault())) / p;
    p = p.lexically_normal();
    std::string bare = p.filename().string();
    if (bare.empty() || bare == "." || bare == ".." || bare.size() >= VN_MAX_PATH_CHARS)
        return VN_ERR_BAD_ARG;
    vn_pathid id = path_for_folder(p.parent_path().string());
    if (!id) return VN_ERR_BAD_ARG;
    std::memcpy(filename, bare.c_str(), bare.size() + 1);
    *path = id;
    return VN_ERR_NONE;
}

VN_EXPORT vn_err locatefile_extended(char *name, vn_pathid *path, vn_fourcc *type, const vn_fourcc *typelist,
                                     short numtypes) {
    if (!name || !*name) return VN_ERR_BAD_ARG;
    size_t n = name_len(name);
    if (n >= VN_MAX_PATH_CHARS) return VN_ERR_BAD_ARG;
    std::string want(name, n);
    std::vector<std::string> candidates;
    if (want[0] == '/') candidates.push_back(want);
    else {
        path_getdefault();
        candidates.push_back(default_folder() + "/" + want);
        for (auto &s : search()) candidates.push_back(s + "/" + want);
    }
    for (auto &c : candidates) {
        if (!is_file(c)) continue;
        std::string f = fs::path(c).lexically_normal().string();
        if (!type_accepted(file_type(f), typelist, numtypes)) continue;
        if (settle(f, name, path, type)) return VN_ERR_NONE;
    }
    return VN_ERR_NOT_FOUND;
}

VN_EXPORT vn_err open_dialog(char *name, vn_pathid *path, vn_fourcc *type, const vn_fourcc *typelist,
                             short numtypes) {
    if (!name) return VN_ERR_BAD_ARG;
    std::string file;
    if (!next_answer(file, false, name)) return VN_ERR_CANCELLED;
    if (!is_file(file)) {
        console_line(Level::error, acting_object(), "open: no such file \"%s\"", file.c_str());
        return VN_ERR_NOT_FOUND;
    }
    if (!type_accepted(file_type(file), typelist, numtypes)) {
        console_line(Level::error, acting_object(), "open: \"%s\" is not of a type that can be opened here",
                     file.c_str());
        return VN_ERR_BAD_ARG;
    }
    if (!settle(file, name, path, type)) {
        console_line(Level::error, acting_object(), "open: name too long \"%s\"", file.c_str());
        return VN_ERR_BAD_ARG;
    }
    return VN_ERR_NONE;
}

VN_EXPORT vn_err saveasdialog_extended(char *name, vn_pathid *path, vn_fourcc *type, const vn_fourcc *typelist,
                                       short numtypes) {
    if (!name) return VN_ERR_BAD_ARG;
    std::string file;
    if (!next_answer(file, true, name)) return VN_ERR_CANCELLED;
    if (vn_err e = dialog_settle_save(file, name, path); e != VN_ERR_NONE) return e;
    if (type) *type = numtypes > 0 && typelist ? typelist[0] : VN_FILETYPE_TEXT;
    return VN_ERR_NONE;
}

VN_EXPORT void fileusage_addfile(void *collector, long flags, const char *name, vn_pathid path) {
    (void)flags;
    if (!collector || !name) return;
    static_cast<FileUsage *>(collector)->files.emplace_back(std::string(name, name_len(name)), path);
}

}  // extern "C"

namespace vorn {

bool dialog_ask_now(bool save, const std::string &suggested, std::string &file) {
    return next_answer(file, save, suggested.c_str());
}

}  // namespace vorn
