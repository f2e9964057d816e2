// script.cpp: the script runner: reads lines, splits each into its command word and atoms,
// and runs the command from the table below. Output goes to standard output in the order
// events happen; script mistakes go to standard error as "FILE:LINE: TEXT" ("stdin:LINE: TEXT"
// for standard input) and the run goes on. The commands themselves live in one file per area (see commands.h).
#include "vorn/app/script.h"

#include "vorn/app/commands.h"
#include "vorn/app/completion.h"
#include "vorn/app/filenames.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include <histedit.h>

namespace vorn {

// [SECTION] What a command sees of its line

void Line::error(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string buf = vformat(fmt, ap);
    va_end(ap);
    std::fflush(stdout);  // keep the two streams in step on a terminal
    std::fprintf(stderr, "%s:%ld: %s\n", script.name.c_str(), lineno, buf.c_str());
    script.errors++;
}

void Line::usage() { usage(form ? form : command.c_str()); }

void Line::usage(const char *action_form) { error("usage: %s", action_form); }

std::string Line::text(size_t i) const { return atom_to_text(args[i]); }

bool Line::integer(size_t i, long &v) {
    if (args[i].a_type != VN_ATOM_INT) {
        error("%s: \"%s\" is not an integer", command.c_str(), text(i).c_str());
        return false;
    }
    v = (long)args[i].a_w.w_long;
    return true;
}

bool Line::number(size_t i, double &v) {
    if (args[i].a_type == VN_ATOM_INT) {
        v = (double)args[i].a_w.w_long;
    } else if (args[i].a_type == VN_ATOM_FLOAT) {
        v = args[i].a_w.w_float;
    } else {
        error("%s: \"%s\" is not a number", command.c_str(), text(i).c_str());
        return false;
    }
    return true;
}

Box *Line::box(size_t i) {
    Box *b = box_find(text(i));
    if (!b) error("no box \"%s\"", text(i).c_str());
    return b;
}

std::vector<vn_atom> Line::from(size_t i) const {
    return i < args.size() ? std::vector<vn_atom>(args.begin() + (long)i, args.end())
                           : std::vector<vn_atom>{};
}

std::string Line::file(size_t i) const {
    std::string f = text(i);
    return f.empty() || f[0] == '/' ? f : script.folder + "/" + f;
}

void print_line(const std::string &head, const std::vector<vn_atom> &atoms) {
    std::string t = atoms_to_text((long)atoms.size(), const_cast<vn_atom *>(atoms.data()));
    std::printf("%s:%s%s\n", head.c_str(), t.empty() ? "" : " ", t.c_str());
}

// [SECTION] The command table

namespace {

struct Command {
    const char *name;
    void (*run)(Line &);
    bool raw;             // takes its rest of line as text, not atoms
    const char *usage;    // the command with its arguments
    const char *summary;  // what it does, in one line
};

void cmd_help(Line &l);
void cmd_quit(Line &l);

const Command kCommands[] = {
    // boxes and messages
    {"new", cmd_new, false, "new NAME TEXT...",
     "make box NAME from typed TEXT: class, arguments, @attrs"},
    {"send", cmd_send, false, "send NAME ATOMS...",
     "to the left inlet: int, float, list or SELECTOR ARGS"},
    {"in", cmd_in, false, "in NAME N ATOMS...", "send the same into inlet N"},
    {"watch", cmd_watch, false, "watch NAME",
     "print what leaves outlet K as NAME.K: ATOMS"},
    {"connect", cmd_connect, false, "connect A K B N", "a cord from outlet K of A to inlet N of B"},
    {"disconnect", cmd_disconnect, false, "disconnect A K B N", "remove that cord"},
    {"delete", cmd_delete, false, "delete NAME", "free the box"},
    {"attr", cmd_attr, false, "attr NAME [ATTR [VALUES...]]",
     "print NAME.ATTR: VALUES (all without ATTR), or set it"},
    {"advance", cmd_advance, false, "advance MS", "move time on MS, firing clocks and deferred calls"},
    {"time", cmd_time, false, "time", "print time: MS"},
    // files and patchers
    {"path", cmd_path, false, "path DIR", "add DIR to the search path"},
    {"dialog", cmd_dialog, false, "dialog FILE | dialog cancel",
     "queue the answer to the next file dialog"},
    {"store", cmd_store, false, "store get NAME | store set NAME ATOMS...",
     "print or write the box's stored value"},
    {"preset", cmd_preset, false, "preset store N | preset recall N",
     "take or recall preset N of every box"},
    {"save", cmd_save, false, "save FILE", "save the current patcher"},
    {"open", cmd_open, false, "open FILE", "open a patcher; its boxes keep their names"},
    {"close", cmd_close, false, "close", "free the current patcher"},
    {"clipboard", cmd_clipboard, true, "clipboard | clipboard set TEXT",
     "print the clipboard's text, or put TEXT on it"},
    // views and windows
    {"dblclick", cmd_dblclick, false, "dblclick NAME", "double-click the box"},
    {"redraws", cmd_redraws, false, "redraws NAME",
     "print NAME.redraws: N, requests since the last"},
    {"render", cmd_render, false, "render NAME FILE.png",
     "paint the box into a PNG of its size (.svg, .pdf: vector)"},
    {"snapshot", cmd_snapshot, false, "snapshot FILE.png",
     "draw the patcher as its window shows it (.svg, .pdf too)"},
    {"cursor", cmd_cursor, false, "cursor NAME", "print NAME.cursor: CODE, the cursor it set last"},
    {"mouse", cmd_mouse, false, "mouse NAME EVENT X Y [MODS]",
     "down, drag, up, move, enter, leave at box pixels X Y"},
    {"key", cmd_key, false, "key NAME CHAR [MODS]",
     "a key with that character, to the box"},
    {"menu", cmd_menu, false, "menu NAME COMMAND", "run a command of the window NAME opened"},
    {"enabled", cmd_enabled, false, "enabled NAME COMMAND",
     "print NAME.COMMAND: enabled E checked C"},
    {"window", cmd_window, false, "window NAME [ACTION...]",
     "print NAME's window, or size W H, move L T, close, snapshot F"},
    // the run itself
    {"help", cmd_help, false, "help [COMMAND | CLASS [MESSAGE] | menu]",
     "list the commands and classes, show one, a message, the menus"},
    {"quit", cmd_quit, false, "quit", "end the run, as the end of the script does"},
    {"changed", cmd_changed, false, "changed", "print changed: 1 when the patcher has changes not saved"},
    {"drop", cmd_drop, false, "drop NAME FILE",
     "drop FILE on the box as from the desktop: a view imports it, a .vpat opens"},
};

const Command *find_command(const std::string &name) {
    for (const Command &c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

// A command first: its name is what a script line starts with; then a box class.
void cmd_help(Line &l) {
    if (l.args.size() > 2) return l.usage();
    if (l.args.empty()) {
        commands_help(stdout);
        help_classes();
        return;
    }
    std::string topic = l.text(0);
    if (l.args.size() == 2) {
        std::string message = l.text(1);
        switch (help_message(topic, message)) {
        case HelpMessage::shown: return;
        case HelpMessage::no_class: return l.error("help: no class \"%s\"", topic.c_str());
        case HelpMessage::no_message:
            return l.error("help: class %s has no message \"%s\"", topic.c_str(), message.c_str());
        }
        return;
    }
    if (const Command *c = find_command(topic)) {
        std::printf("usage: %s\n  %s\n", c->usage, c->summary);
        // What the command takes for COMMAND, window by window.
        if (topic == "menu") help_menu();
        return;
    }
    if (!help_class(topic)) l.error("help: no command or class \"%s\"", topic.c_str());
}

void cmd_quit(Line &l) {
    if (!l.args.empty()) return l.usage();
    l.script.quit = true;
}

}  // namespace

// [SECTION] Reading lines

void Script::run_line(const std::string &raw, long lineno) {
    std::string text = raw;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    size_t s = text.find_first_not_of(" \t");
    if (s == std::string::npos || text[s] == '#') return;
    size_t e = text.find_first_of(" \t", s);
    Line l{*this, lineno, text.substr(s, e == std::string::npos ? std::string::npos : e - s),
           e == std::string::npos ? "" : text.substr(e), {}};

    if (echo) {
        std::printf("> %s\n", text.substr(s).c_str());
        std::fflush(stdout);
    }
    const Command *cmd = find_command(l.command);
    if (!cmd) return l.error("unknown command \"%s\"", l.command.c_str());
    l.form = cmd->usage;
    if (!cmd->raw) {
        std::vector<std::vector<vn_atom>> msgs;
        std::string error;
        if (!text_to_messages(l.rest, msgs, &error)) return l.error("%s", error.c_str());
        for (size_t i = 1; i < msgs.size(); i++)
            if (!msgs[i].empty()) return l.error("one command a line: ';' ends it");
        if (!msgs.empty()) l.args = msgs[0];
    }
    cmd->run(l);
    run_deferred();
}

void Script::run_stream(std::FILE *in) {
    char *buf = nullptr;
    size_t cap = 0;
    long lineno = 0;
    ssize_t n;
    while (!quit && (n = getline(&buf, &cap, in)) >= 0) {
        run_line(std::string(buf, (size_t)n), ++lineno);
        std::fflush(stdout);
    }
    std::free(buf);
}

// [SECTION] The prompt
//
// The line editor's own API, not its readline layer: that layer's completion rings the bell
// after every Tab that put something in, a unique completion too, and redraws nothing after a
// key bound to a function of ours. Tab here is our function: the words are what
// complete_words offers for the word at the cursor (words are separated by white space alone:
// box names hold dots, attribute arguments an @). One word: the rest of it goes in with a space
// after it (none after a folder's '/'), and nothing rings. Several: what they share goes in and
// the bell rings, as it does when nothing matches; a second Tab at the same place lists them.

namespace {

std::string g_tab_line;  // the line up to the cursor after the last Tab that stopped at a choice

// The choices under the line, in columns across 80; the editor then draws the line again.
void list_choices(const std::vector<std::string> &words) {
    size_t width = 0;
    for (const std::string &w : words) width = std::max(width, w.size());
    size_t columns = std::max<size_t>(1, 80 / (width + 2));
    std::string out = "\n";
    for (size_t i = 0; i < words.size(); i++) {
        out += words[i];
        bool last = i + 1 == words.size() || (i + 1) % columns == 0;
        out += last ? std::string("\n") : std::string(width + 2 - words[i].size(), ' ');
    }
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
}

std::string line_before_cursor(EditLine *el) {
    const LineInfo *li = el_line(el);
    return std::string(li->buffer, (size_t)(li->cursor - li->buffer));
}

unsigned char tab_complete(EditLine *el, int) {
    std::string before = line_before_cursor(el);
    std::vector<std::string> words = complete_words(before);
    if (words.empty()) return CC_REFRESH_BEEP;
    size_t start = before.find_last_of(" \t");
    size_t typed = before.size() - (start == std::string::npos ? 0 : start + 1);
    std::string rest = shared_start(words);
    rest.erase(0, std::min(typed, rest.size()));
    if (words.size() == 1) {
        if (words[0].empty() || words[0].back() != '/') rest += ' ';
        el_insertstr(el, rest.c_str());
        return CC_REFRESH;
    }
    if (!rest.empty()) el_insertstr(el, rest.c_str());
    bool again = rest.empty() && before == g_tab_line;
    g_tab_line = line_before_cursor(el);
    if (!again) return CC_REFRESH_BEEP;
    list_choices(words);
    return CC_REDISPLAY;
}

const char *prompt_text(EditLine *) { return "vorn> "; }

}  // namespace

void Script::run_prompt() {
    EditLine *el = el_init("vorn", stdin, stdout, stderr);
    History *history_list = history_init();
    if (!el || !history_list) {
        if (el) el_end(el);
        if (history_list) history_end(history_list);
        return run_stream(stdin);  // no line editing: the lines are read as they come
    }
    HistEvent ev;
    history(history_list, &ev, H_SETSIZE, 1000);
    el_set(el, EL_EDITOR, "emacs");
    el_set(el, EL_SIGNAL, 1);
    el_set(el, EL_PROMPT, prompt_text);
    el_set(el, EL_HIST, history, history_list);
    // The wide form keeps our names as given; the narrow one copies them and never frees them.
    el_wset(el, EL_ADDFN, L"vorn-complete", L"complete the word at the cursor", tab_complete);
    el_set(el, EL_BIND, "^I", "vorn-complete", nullptr);
    el_source(el, nullptr);  // the user's own settings (~/.editrc)
    long lineno = 0;
    while (!quit) {
        int count = 0;
        const char *line = el_gets(el, &count);
        if (!line || count <= 0) break;
        std::string text(line, (size_t)count);
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) history(history_list, &ev, H_ENTER, line);
        run_line(text, ++lineno);
        std::fflush(stdout);
    }
    if (!quit) std::fputs("\n", stdout);  // the end of input leaves the cursor after the prompt
    el_end(el);
    history_end(history_list);
}

std::vector<std::string> command_names() {
    std::vector<std::string> out;
    for (const Command &c : kCommands) out.emplace_back(c.name);
    return out;
}

void commands_help(std::FILE *out) {
    std::fputs("commands (help COMMAND inside a script shows one):\n", out);
    for (const Command &c : kCommands) std::fprintf(out, "  %-40s %s\n", c.usage, c.summary);
    std::fputs("A line starting with # is a comment. Atoms: integers, floats (with . or an\n"
               "exponent), symbols; a backslash escapes a space, ; , or \\.\n"
               "\n"
               "example:\n"
               "  new t table @size 4\n"
               "  watch t\n"
               "  send t set 0 3 1 4 1\n"
               "  send t 2                 prints t.0: 4\n",
               out);
}

}  // namespace vorn
