// files.h: the host's files area (vorn/files): search paths and file dialogs, whole-file
// writes, and the message-file text that message buffers read and write. Seen by the rest of
// vorn through runtime.h; not part of what modules see.
#pragma once

#include "host/vn.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace vorn {

// [SECTION] Paths and dialogs (paths.cpp, binbuf.cpp)
void path_set_default(const std::string &dir);  // the folder of the script or patcher
void path_add_search(const std::string &dir);   // appended after the default and earlier ones
std::string path_folder(vn_pathid path);        // empty when unknown
vn_pathid path_for_folder(const std::string &dir);  // adds the folder when new
// The default folder itself, whether or not it could have an id.
const std::string &path_default_folder();
void dialog_queue_file(const std::string &file);  // relative names lie in the default path
void dialog_queue_cancel();
void dialog_clear();
// Windowed runs ask the user in a window when no answer is queued, without waiting: the asker
// shows the prompt in the window of `asker` (the object it asks for; null for the window the
// user works in) and answers later, from the loop, with the chosen file (absolute), or never
// when the user cancels. dialog_ask_later is false when no such asker is set, an answer is
// queued (the queue answers first) or the asker cannot show a prompt now: the caller then asks
// the waiting way. A module's own dialog (open_dialog, saveasdialog_extended) asked in the
// middle of a message answers "cancelled" at once and has the message sent again once the user
// answers, the chosen file ready for the dialog then; a box freed meanwhile is sent nothing.
using DialogAnswer = std::function<void(const std::string &file)>;
using DialogLaterAsker = bool (*)(bool save, const std::string &suggested, vn_object *asker, DialogAnswer answer);
void dialog_set_later_asker(DialogLaterAsker ask);  // null: every dialog waits
bool dialog_ask_later(bool save, const std::string &suggested, DialogAnswer answer, vn_object *asker = nullptr);
// The window's question for choice_dialog: shows the choices and calls answer with the one
// taken (from 1) from the loop; false when no question can be shown. Null: none is shown.
using ChoiceAnswer = std::function<void(long choice)>;
using ChoiceLaterAsker = bool (*)(const std::string &text, const std::vector<std::string> &choices,
                                  long preselect, vn_object *asker, ChoiceAnswer answer);
void choice_set_later_asker(ChoiceLaterAsker ask);
// Asks the waiting way: the queued answer; false when cancelled (or no one could answer),
// else the chosen file, absolute.
bool dialog_ask_now(bool save, const std::string &suggested, std::string &file);
// The bare name (at most VN_MAX_PATH_CHARS with its end) and folder of a file chosen for
// saving; with the console told against the acting object, VN_ERR_NOT_FOUND when its folder
// does not exist and VN_ERR_BAD_ARG when the name is too long.
vn_err dialog_settle_save(const std::string &file, char *name, vn_pathid *path);
// Writes a whole file atomically: an unnamed file in the folder, made durable, then linked in
// place of the old one (a named temporary renamed over it where the file system has no
// unnamed files). A link is written through to its target. Anything but a regular file, and
// a file the user may not write, is refused. On failure the old file stays whole, nothing is
// left behind, and the console names the file and the reason (and the acting object). A
// file-size limit makes the write fail, not the program end: SIGXFSZ is ignored from the
// first write on.
bool write_file_atomic(const std::string &file, const std::string &data);
// The same for content made piece by piece, so that a large file need not be held whole:
// the producer hands each piece to put and answers 0, or the first non-zero (an errno) that
// put answered. It may be asked twice (when the first way of writing is not available).
using FilePut = std::function<int(const char *, size_t)>;
using FileContent = std::function<int(const FilePut &put)>;
bool write_file_atomic(const std::string &file, const FileContent &content);
// Opens a file for reading when it is a regular file, without waiting on a FIFO: its
// descriptor (the caller closes it) and *size, or -1 with the reason in *error and *code
// (VN_ERR_NOT_FOUND, VN_ERR_NOT_REGULAR, or VN_ERR_IO with the system's reason).
int open_regular_file(const std::string &file, off_t *size, std::string *error, vn_err *code);
// Reads a whole file into data. Refuses what is not a regular file (without waiting on a
// FIFO) and files over kMaxFileBytes; false with *error then, or with the system's reason.
bool read_whole_file(const std::string &file, std::string &data, std::string *error);
// The same into the block that `block` answers for the file's size (null: out of memory);
// *code, when given, gets the refusal as open_regular_file gives it, or VN_ERR_TOO_LARGE,
// VN_ERR_OUT_OF_MEM, VN_ERR_IO.
bool read_whole_file(const std::string &file, const std::function<char *(size_t)> &block,
                     std::string *error, vn_err *code = nullptr);
// The full name of a file given by name and folder id (0: the default folder); empty when it
// cannot be formed.
std::string file_full_name(const char *name, vn_pathid path);
// Tests: false makes writes take the named way, as on a file system without unnamed files.
void write_use_unnamed(bool on);
// Reports collected by fileusage_addfile through a collector made here.
struct FileUsage {
    std::vector<std::pair<std::string, vn_pathid>> files;
};

// [SECTION] Message-file text (msgtext.cpp)
// Messages stored flat: atoms in order, ends[i] is one past the last atom of message i.
struct Messages {
    std::vector<vn_atom> atoms;
    std::vector<size_t> ends;
};
constexpr size_t kMaxAtoms = size_t(1) << 28;       // refused beyond, in files and text
constexpr long long kMaxFileBytes = 1ll << 30;      // message and patcher files larger than this are refused
// Parses message-file text; with `terminated`, a last message without ';' is an error (a
// cut-off file). Atom storage is reserved once, exactly for text without escapes. False with *error on a fault.
bool parse_text(const char *p, size_t n, bool terminated, Messages &out, std::string *error);
bool parse_atoms(const char *p, size_t n, std::vector<std::vector<vn_atom>> &out, std::string *error);
// Appends the text form of the messages to out. False when an atom cannot be written (an object).
bool format_text(const Messages &m, std::string &out, std::string *error);

}  // namespace vorn
