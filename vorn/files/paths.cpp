// paths.cpp: folder ids, the search path, locating files, dialogs answered from a queue, and
// file usage reports.
#include "vorn/files/files.h"
#include "vorn/runtime/internal.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace vorn {
namespace {

// Path ids are 16 bits and signed where modules keep them: 0 is none, the rest are folders.
constexpr size_t kMaxFolders = 32767;

// Allocated once and never deleted, like the other tables below, so it stays usable while other
// statics are destroyed at exit. Entries are only appended: removing or reordering one would
// change what ids already handed out refer to.
std::vector<std::string> &folders() {  // path id i + 1 is folders[i]
    static auto *v = new std::vector<std::string>;
    return *v;
}
std::unordered_map<std::string, vn_pathid> &folder_ids() {  // each of folders() and its id
    static auto *m = new std::unordered_map<std::string, vn_pathid>;
    return *m;
}
std::string &default_folder() {
    static auto *s = new std::string;
    return *s;
}
// Kept in the order the folders were added, which is the order locatefile_extended tries them in.
// path_add_search updates this list and searched() together.
std::vector<std::string> &search() {
    static auto *v = new std::vector<std::string>;
    return *v;
}
std::unordered_set<std::string> &searched() {  // the folders of search(), to find one at once
    static auto *s = new std::unordered_set<std::string>;
    return *s;
}
// One queued reply serves either kind of prompt: file prompts read file, choice_dialog reads
// given. A queued "2" with default folder /a is held as file "/a/2" and given "2".
struct Answer {
    bool cancel;
    std::string file;   // absolute
    std::string given;  // as the script gave it: a number answers a choice
};
std::deque<Answer> &answers() {
    static auto *q = new std::deque<Answer>;
    return *q;
}

// Gives the one spelling under which a folder is stored: absolute, with "." and ".." folded and no
// trailing slash, so "/a/b/" and "/a/x/../b" both become "/a/b". It works on the text alone, so
// symbolic links are not resolved. An empty dir means the working directory; an empty result means
// failure, and callers test for it.
std::string normal(const std::string &dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec) return {};
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Follows symbolic links, and any error counts as no file.
bool is_file(const std::string &f) {
    std::error_code ec;
    return fs::is_regular_file(f, ec);
}

// Decides by the first 8 bytes, not by the file's extension. A file that is shorter or cannot be
// opened is reported as text, so callers check that it exists first.
vn_fourcc file_type(const std::string &f) {
    char head[8] = {};
    std::ifstream in(f, std::ios::binary);
    in.read(head, 8);
    static const char magic[8] = {'V', 'N', 'B', 'I', 'N', '1', '\r', '\n'};
    return in.gcount() == 8 && std::memcmp(head, magic, 8) == 0 ? VN_FILETYPE_BINARY : VN_FILETYPE_TEXT;
}

bool type_accepted(vn_fourcc t, const vn_fourcc *typelist, short numtypes) {
    // No list means no restriction.
    if (numtypes <= 0 || !typelist) return true;
    for (short i = 0; i < numtypes; ++i)
        if (typelist[i] == t) return true;
    return false;
}

// Length of a name buffer's text; VN_MAX_PATH_CHARS when it is not terminated inside it.
size_t name_len(const char *name) { return strnlen(name, VN_MAX_PATH_CHARS); }

// Splits an absolute file name into its folder id and bare name and fills the caller's
// buffers. VN_ERR_BAD_ARG when the name does not fit; VN_ERR_GENERIC when the folder cannot
// get an id (said on the console already).
vn_err settle(const std::string &file, char *name, vn_pathid *path, vn_fourcc *type) {
    fs::path p(file);
    std::string bare = p.filename().string();
    // The name needs one byte more for its ending zero, hence >= and not >.
    if (bare.empty() || bare.size() >= VN_MAX_PATH_CHARS) return VN_ERR_BAD_ARG;
    // The id is obtained before anything is written, so a failure leaves the caller's buffers as
    // they were.
    vn_pathid id = path_for_folder(p.parent_path().string());
    if (!id) return VN_ERR_GENERIC;
    std::memcpy(name, bare.c_str(), bare.size() + 1);
    if (path) *path = id;
    if (type) *type = file_type(file);
    return VN_ERR_NONE;
}

}  // namespace

// Gives the id of a folder, registering it on first use; the folder need not exist on disk.
// Spellings that normalise alike share one id. The first folder gets 1, the next 2, up to
// kMaxFolders; 0 means the path could not be made absolute or no id is left.
vn_pathid path_for_folder(const std::string &dir) {
    std::string d = normal(dir);
    if (d.empty()) return 0;
    auto &v = folders();
    auto &ids = folder_ids();
    if (auto it = ids.find(d); it != ids.end()) return it->second;
    if (v.size() >= kMaxFolders) {
        console_line(Level::error, acting_object(), "too many folders (%zu)", kMaxFolders);
        return 0;
    }
    v.push_back(d);
    // The size after the push is the new id, so the push has to come first.
    ids.emplace(d, (vn_pathid)v.size());
    return (vn_pathid)v.size();
}

// Until path_set_default is called this is the working directory as it was at the first call; a
// later change of directory does not move it.
const std::string &path_default_folder() {
    if (default_folder().empty()) default_folder() = normal(".");
    return default_folder();
}

// Empty for 0, for negative ids and for ids not handed out yet. The result is a copy because a
// reference into folders() would dangle once the vector grows.
std::string path_folder(vn_pathid path) {
    auto &v = folders();
    if (path < 1 || (size_t)path > v.size()) return {};
    return v[(size_t)path - 1];
}

// The default folder takes its id at once, so that files beside the script or patcher can
// be named while any id is left to be had.
void path_set_default(const std::string &dir) {
    default_folder() = normal(dir);
    path_for_folder(default_folder());
}

// Adds a folder to the end of the search path. A repeated folder keeps its first position.
void path_add_search(const std::string &dir) {
    std::string d = normal(dir);
    if (d.empty() || searched().count(d)) return;
    // A folder that cannot get an id is left out, since files found in it could not be handed to a
    // module as id and name.
    if (!path_for_folder(d)) return;
    search().push_back(d);
    searched().insert(d);
    // Kept all the same: the folder may be made while the program runs.
    std::error_code ec;
    if (!fs::is_directory(d, ec))
        console_line(Level::warn, acting_object(), "path: no such folder \"%s\"; kept in the search path",
                     d.c_str());
}

void dialog_queue_file(const std::string &file) {
    std::string f = file;
    // A relative name is tied to the default folder of this moment, so a later path_set_default
    // does not change answers already queued.
    if (f.empty() || f[0] != '/') f = path_default_folder() + "/" + f;
    answers().push_back({false, fs::path(f).lexically_normal().string(), file});
}
void dialog_queue_cancel() { answers().push_back({true, {}, {}}); }
void dialog_clear() { answers().clear(); }

namespace {
// While this is null no prompt can be put off, and only queued answers count.
DialogLaterAsker g_later = nullptr;
// The answer for the prompt of a message sent again once the user answered: taken before
// the queue, by that message only.
std::optional<std::string> g_reply;

// Makes the window's answer absolute in the same way as dialog_queue_file does. An empty f would
// turn into the default folder itself, so the caller drops it beforehand.
std::string absolute_answer(const std::string &f) {
    std::string full = f[0] == '/' ? f : path_default_folder() + "/" + f;
    return fs::path(full).lexically_normal().string();
}
}  // namespace

void dialog_set_later_asker(DialogLaterAsker ask) { g_later = ask; }

namespace {
ChoiceLaterAsker g_choice_later = nullptr;
}
// Null switches postponed questions off; choice_dialog then falls back to the preselected choice.
void choice_set_later_asker(ChoiceLaterAsker ask) { g_choice_later = ask; }

// Hands the prompt to the registered asker and returns what it returns; answer runs later with an
// absolute file name. An empty string from the asker means the user cancelled, and answer is then
// not called at all.
bool dialog_ask_later(bool save, const std::string &suggested, DialogAnswer answer, vn_object *asker) {
    // Queued answers go first: while one is waiting, no window is asked.
    if (!g_later || !answers().empty()) return false;
    return g_later(save, suggested, asker, [answer = std::move(answer)](const std::string &f) {
        if (!f.empty()) answer(absolute_answer(f));
    });
}

// Turns the chosen file into folder id and bare name for saving. The file itself need not exist,
// but its folder must.
vn_err dialog_settle_save(const std::string &file, char *name, vn_pathid *path) {
    fs::path p(file);
    std::error_code ec;
    // Tested before settle so that a mistyped folder does not use up one of the limited ids.
    if (!fs::is_directory(p.parent_path(), ec)) {
        console_line(Level::error, acting_object(), "save: no such folder \"%s\"",
                     p.parent_path().string().c_str());
        return VN_ERR_NOT_FOUND;
    }
    // No type is asked for: what the file holds now says nothing about what will be saved.
    if (vn_err e = settle(file, name, path, nullptr); e != VN_ERR_NONE) {
        // Only the name's length is reported here, because path_for_folder has already reported
        // running out of ids.
        if (e == VN_ERR_BAD_ARG)
            console_line(Level::error, acting_object(), "save: name too long \"%s\"", file.c_str());
        return e;
    }
    return VN_ERR_NONE;
}

}  // namespace vorn

using namespace vorn;

namespace {

// The next queued answer, else the window's; false (with the console note when no one could
// answer) when the user cancels. `suggested` is the name the caller offers.
bool next_answer(std::string &file, bool save, const char *suggested) {
    if (g_reply) {
        file = std::move(*g_reply);
        // Moving the string out leaves the optional engaged, so without the reset a second prompt
        // in the same message would get a moved-from answer.
        g_reply.reset();
        return true;
    }
    auto &q = answers();
    if (q.empty() && g_later) {
        // Cancelled for now: the message comes again with the answer.
        Redelivery again;
        if (delivery_capture(again)) {
            // Read before the lambda below moves again away.
            vn_object *asker = again.x;
            auto answered = [again = std::move(again)](const std::string &f) {
                // The reply is set only around this one redelivery. It is reset afterwards too,
                // because the message may take another course and not prompt; the leftover would
                // then answer some unrelated prompt.
                g_reply = f;
                redeliver(again);
                g_reply.reset();
            };
            // Returning false makes the caller report a cancel for now; the real answer arrives
            // when the message runs a second time. The suggested name is cut at name_len because a
            // module's buffer may lack its ending zero.
            if (dialog_ask_later(save, std::string(suggested, name_len(suggested)), answered, asker)) return false;
        }
        post("no file prompt can be shown now: cancelled");
        return false;
    }
    if (q.empty()) {
        post("no dialog answer queued: cancelled");
        return false;
    }
    Answer a = q.front();
    q.pop_front();
    // A queued cancel is used up as well, so it cancels one prompt only.
    if (a.cancel) return false;
    file = a.file;
    return true;
}

}  // namespace

extern "C" {

// 0 when the default folder cannot get an id.
VN_EXPORT vn_pathid path_getdefault(void) { return path_for_folder(path_default_folder()); }

// Joins a folder id and a name: with id 1 standing for "/a/b", "c.txt" gives "/a/b/c.txt" and an
// empty name gives "/a/b". A name starting with '/' is taken whole and the id is not looked at.
// out must have room for VN_MAX_PATH_CHARS bytes.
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
    // Both parts may fit on their own and still be too long together.
    if (full.size() >= VN_MAX_PATH_CHARS) return VN_ERR_BAD_ARG;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return VN_ERR_NONE;
}

// The reverse of path_topathname: splits a name into folder id and bare name. It does not look for
// the file on disk, but it does register the folder. The outputs are written only once every check
// has passed.
VN_EXPORT vn_err path_frompathname(const char *name, vn_pathid *path, char *filename) {
    if (!name || !path || !filename || !*name) return VN_ERR_BAD_ARG;
    size_t n = name_len(name);
    if (n >= VN_MAX_PATH_CHARS) return VN_ERR_BAD_ARG;
    fs::path p(std::string(name, n));
    if (p.is_relative()) p = fs::path(path_default_folder()) / p;
    // Folding comes before the split, so "x/../y.txt" is filed under the default folder. A name
    // ending in a slash is left with an empty last part and is refused below.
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

// Looks for a file by name and, on success, replaces name with the bare name and fills in path and
// type. An absolute name is tried as it is; any other is tried in the default folder, then along
// the search path. The first file of an accepted type wins.
VN_EXPORT vn_err locatefile_extended(char *name, vn_pathid *path, vn_fourcc *type, const vn_fourcc *typelist,
                                     short numtypes) {
    if (!name || !*name) return VN_ERR_BAD_ARG;
    size_t n = name_len(name);
    if (n >= VN_MAX_PATH_CHARS) return VN_ERR_BAD_ARG;
    // A copy, since settle writes its result into name.
    std::string want(name, n);
    std::vector<std::string> candidates;
    if (want[0] == '/') candidates.push_back(want);
    else {
        candidates.push_back(path_default_folder() + "/" + want);
        for (auto &s : search()) candidates.push_back(s + "/" + want);
    }
    bool taken = false;  // by what is no regular file
    for (auto &c : candidates) {
        if (!is_file(c)) {
            std::error_code ec;
            // Remembers that something such as a folder bears the name, so that the final error
            // can tell this from nothing found. A regular file of the wrong type does not count
            // here.
            taken = taken || fs::exists(c, ec);
            continue;
        }
        std::string f = fs::path(c).lexically_normal().string();
        // A file of the wrong type does not end the search; one with the same name further along
        // may still fit.
        if (!type_accepted(file_type(f), typelist, numtypes)) continue;
        if (settle(f, name, path, type) == VN_ERR_NONE) return VN_ERR_NONE;
    }
    return taken ? VN_ERR_NOT_REGULAR : VN_ERR_NOT_FOUND;
}

// name is read as the suggestion and, on success, overwritten with the bare file name.
// VN_ERR_CANCELLED also comes back when the prompt was only put off, so callers must stop quietly
// and expect their message again.
VN_EXPORT vn_err open_dialog(char *name, vn_pathid *path, vn_fourcc *type, const vn_fourcc *typelist,
                             short numtypes) {
    if (!name) return VN_ERR_BAD_ARG;
    std::string file;
    if (!next_answer(file, false, name)) return VN_ERR_CANCELLED;
    // Checked before the type, as file_type would report a missing file as text.
    if (!is_file(file)) {
        console_line(Level::error, acting_object(), "open: no such file \"%s\"", file.c_str());
        return VN_ERR_NOT_FOUND;
    }
    if (!type_accepted(file_type(file), typelist, numtypes)) {
        console_line(Level::error, acting_object(), "open: \"%s\" is not of a type that can be opened here",
                     file.c_str());
        return VN_ERR_BAD_ARG;
    }
    if (vn_err e = settle(file, name, path, type); e != VN_ERR_NONE) {
        if (e == VN_ERR_BAD_ARG)
            console_line(Level::error, acting_object(), "open: name too long \"%s\"", file.c_str());
        return e;
    }
    return VN_ERR_NONE;
}

// Works like open_dialog, but the file may be new, so only its folder is checked.
VN_EXPORT vn_err saveasdialog_extended(char *name, vn_pathid *path, vn_fourcc *type, const vn_fourcc *typelist,
                                       short numtypes) {
    if (!name) return VN_ERR_BAD_ARG;
    std::string file;
    if (!next_answer(file, true, name)) return VN_ERR_CANCELLED;
    if (vn_err e = dialog_settle_save(file, name, path); e != VN_ERR_NONE) return e;
    // The first listed type is the default for saving; without a list it is text.
    if (type) *type = numtypes > 0 && typelist ? typelist[0] : VN_FILETYPE_TEXT;
    return VN_ERR_NONE;
}

// Asks x's user to pick one of count choices and reports the pick by sending sel to x, with argv
// followed by the 1-based number. With a queued or preselected answer the message is sent before
// this returns; with a window it comes later. VN_ERR_NONE therefore means only that the question
// was accepted.
VN_EXPORT vn_err choice_dialog(vn_object *x, const char *text, long count, const char *const *choices,
                               long preselect, vn_symbol *sel, long argc, const vn_atom *argv) {
    if (!x || !sel || count < 1 || !choices || argc < 0 || (argc > 0 && !argv)) return VN_ERR_BAD_ARG;
    if (preselect < 1 || preselect > count) preselect = 1;
    std::vector<std::string> labels;
    for (long i = 0; i < count; ++i) labels.emplace_back(choices[i] ? choices[i] : "");
    // Copied because the caller's argv may be gone when a later answer arrives. The extra atom at
    // the end is the slot for the chosen number.
    std::vector<vn_atom> args(argv, argv + argc);
    args.emplace_back();
    // The serial tells whether the object at x is still the same one when the answer comes.
    const uint64_t serial = object_serial(x);
    auto send = [x, serial, sel, args](long k) mutable {
        if (object_serial(x) != serial) return;  // freed while the user chose
        atom_setlong(&args.back(), k);
        object_method_typed(x, sel, static_cast<long>(args.size()), args.data(), nullptr);
    };
    auto &q = answers();
    char *after = nullptr;
    // strtol leaves after at the first unread character: "2" is read to its end and counts as a
    // choice, while "take.txt" stops at once and does not.
    const long given = q.empty() || q.front().cancel ? 0 : std::strtol(q.front().given.c_str(), &after, 10);
    // An answer that is no number stays queued for a later file prompt, and this question then
    // takes the preselected choice.
    if (!q.empty() && (q.front().cancel || (after && *after == '\0' && !q.front().given.empty()))) {
        // Saved first, since pop_front destroys the entry.
        const bool cancel = q.front().cancel;
        q.pop_front();
        if (cancel) return VN_ERR_CANCELLED;
        // A number out of range has been used up all the same: 5 out of 3 choices is reported and
        // sends nothing.
        if (given < 1 || given > count) {
            console_line(Level::error, x, "no choice %ld: the choices are 1 to %ld", given, count);
            return VN_ERR_CANCELLED;
        }
        send(given);
        return VN_ERR_NONE;
    }
    if (g_choice_later && q.empty()) {
        if (g_choice_later(text ? text : "", labels, preselect, x, send)) return VN_ERR_NONE;
        post("no question can be shown now: cancelled");
        return VN_ERR_CANCELLED;
    }
    // Reached when no window can ask, or when the next queued answer is meant for a file prompt.
    send(preselect);
    return VN_ERR_NONE;
}

// collector must point to a FileUsage, as the cast below cannot check it. The name is copied, up
// to its zero or VN_MAX_PATH_CHARS bytes.
VN_EXPORT void fileusage_addfile(void *collector, long flags, const char *name, vn_pathid path) {
    (void)flags;
    if (!collector || !name) return;
    static_cast<FileUsage *>(collector)->files.emplace_back(std::string(name, name_len(name)), path);
}

}  // extern "C"

namespace vorn {

// Opens next_answer to the rest of the program. False may also mean that the prompt was put off
// and the current message will be sent again.
bool dialog_ask_now(bool save, const std::string &suggested, std::string &file) {
    return next_answer(file, save, suggested.c_str());
}

}  // namespace vorn
