// script.cpp: the script runner: reads lines, splits each into its command word and atoms,
// and runs the command from the table below. Output goes to standard output in the order
// events happen; script mistakes go to standard error as "script:LINE: TEXT" and the run
// goes on. The commands themselves live in one file per area (see commands.h).
#include "vorn/app/script.h"

#include "vorn/app/commands.h"

#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <vector>

namespace vorn {

// [SECTION] What a command sees of its line

void Line::error(const char *fmt, ...) {
    va_list ap, again;
    va_start(ap, fmt);
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string buf(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0) std::vsnprintf(buf.data(), buf.size() + 1, fmt, again);
    va_end(again);
    std::fflush(stdout);  // keep the two streams in step on a terminal
    std::fprintf(stderr, "script:%ld: %s\n", lineno, buf.c_str());
    script.errors++;
}

void Line::usage(const char *form) { error("usage: %s", form); }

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
    bool raw;  // takes its rest of line as text, not atoms
};

const Command kCommands[] = {
    // boxes and messages
    {"new", cmd_new, false},
    {"send", cmd_send, false},
    {"in", cmd_in, false},
    {"watch", cmd_watch, false},
    {"connect", cmd_connect, false},
    {"disconnect", cmd_disconnect, false},
    {"delete", cmd_delete, false},
    {"attr", cmd_attr, false},
    {"advance", cmd_advance, false},
    {"time", cmd_time, false},
    // files and patchers
    {"path", cmd_path, false},
    {"dialog", cmd_dialog, false},
    {"store", cmd_store, false},
    {"preset", cmd_preset, false},
    {"save", cmd_save, false},
    {"open", cmd_open, false},
    {"close", cmd_close, false},
    {"clipboard", cmd_clipboard, true},
    // views and windows
    {"dblclick", cmd_dblclick, false},
    {"redraws", cmd_redraws, false},
    {"render", cmd_later, true},
    {"mouse", cmd_later, true},
    {"key", cmd_later, true},
    {"menu", cmd_later, true},
    {"enabled", cmd_later, true},
};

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

    const Command *cmd = nullptr;
    for (const Command &c : kCommands)
        if (l.command == c.name) cmd = &c;
    if (!cmd) return l.error("unknown command \"%s\"", l.command.c_str());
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

void Script::run_stream(std::FILE *in, bool prompt) {
    char *buf = nullptr;
    size_t cap = 0;
    long lineno = 0;
    for (;;) {
        if (prompt) {
            std::fputs("vorn> ", stdout);
            std::fflush(stdout);
        }
        ssize_t n = getline(&buf, &cap, in);
        if (n < 0) break;
        run_line(std::string(buf, (size_t)n), ++lineno);
        std::fflush(stdout);
    }
    std::free(buf);
    if (prompt) std::fputs("\n", stdout);
}

}  // namespace vorn
