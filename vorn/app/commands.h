// commands.h: what a script command sees of its line, and the commands by area. The runner
// (script.cpp) reads the line, finds the command in its table and calls it; a new command is
// a function in its area's file, declared here, and one entry in that table.
#pragma once

#include "vorn/app/script.h"
#include "vorn/patcher/patcher.h"
#include "vorn/runtime/runtime.h"

#include <string>
#include <vector>

namespace vorn {

struct Line {
    Script &script;
    long lineno;
    std::string command;
    std::string rest;            // the raw text after the command word
    std::vector<vn_atom> args;   // rest as atoms (empty for a command that reads rest)
    const char *form = nullptr;  // the command's usage, from the command table

    // A script mistake: counted, and reported on standard error with the line's place.
    void error(const char *fmt, ...) VN_PRINTF(2, 3);
    // "usage: " and the command's usage from the command table, as a mistake.
    void usage();
    // The same for one action of the command, whose arguments are narrower than the table's.
    void usage(const char *action_form);

    std::string text(size_t i) const;
    // Argument i as an integer or a number; false after reporting one that is not.
    bool integer(size_t i, long &v);
    bool number(size_t i, double &v);
    Box *box(size_t i);  // the box named by argument i; null after reporting none
    std::vector<vn_atom> from(size_t i) const;  // the arguments from i on
    // A file name of the command, relative ones lying in the script's folder.
    std::string file(size_t i) const;
};

// Prints "HEAD: ATOMS" (or "HEAD:" for none) on standard output.
void print_line(const std::string &head, const std::vector<vn_atom> &atoms);

// [SECTION] The help of classes and windows (script_help.cpp)
// Prints the messages of the box class of that name with their synopses (or, for a message
// without one, its argument forms), and its attributes with their types and labels; false
// when there is no such class.
bool help_class(const std::string &name);
// Prints the one message of the class, as help_class does; or says why it printed nothing.
enum class HelpMessage { shown, no_class, no_message };
HelpMessage help_message(const std::string &cls, const std::string &message);
// Prints the names of the box classes, in the order of registration, wrapped near 80 columns.
void help_classes();
// Prints the commands of each window that a box opened, as `menu` takes them.
void help_menu();
// The attributes the help and `attr NAME` show: the class's own, in the order of
// registration, but for those kept only so that old patchers load (the "obsolete" property).
std::vector<vn_symbol *> shown_attrs(vn_class *c);

// [SECTION] Boxes and messages (script_boxes.cpp)
void cmd_new(Line &l);
void cmd_send(Line &l);
void cmd_in(Line &l);
void cmd_watch(Line &l);
void cmd_connect(Line &l);
void cmd_disconnect(Line &l);
void cmd_delete(Line &l);
void cmd_attr(Line &l);
void cmd_advance(Line &l);
void cmd_time(Line &l);

// [SECTION] Files and patchers (script_patchers.cpp)
void cmd_path(Line &l);
void cmd_dialog(Line &l);
void cmd_store(Line &l);
void cmd_preset(Line &l);
void cmd_save(Line &l);
void cmd_open(Line &l);
void cmd_close(Line &l);
void cmd_clipboard(Line &l);
void cmd_changed(Line &l);  // changed: whether the current patcher has changes not saved

// [SECTION] Views and windows (script_views.cpp)
void cmd_dblclick(Line &l);
void cmd_redraws(Line &l);
void cmd_cursor(Line &l);
void cmd_mouse(Line &l);
void cmd_key(Line &l);
void cmd_menu(Line &l);
void cmd_enabled(Line &l);
void cmd_window(Line &l);
void cmd_render(Line &l);    // render NAME FILE.png: the box alone, transparent where it paints nothing (.svg, .pdf: vector)
void cmd_snapshot(Line &l);  // snapshot FILE.png: the current patcher as its window shows it (.svg, .pdf too)
// drop NAME FILE: FILE dropped on the box, as from the desktop (drop.cpp)
void cmd_drop(Line &l);

}  // namespace vorn
