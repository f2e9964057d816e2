// script.cpp: the commands of the script language. Output goes to standard output in the
// order events happen; script mistakes go to standard error as "script:LINE: TEXT" and the
// run goes on.
//
// Index of this file:
// [SECTION] Reading lines and atoms
// [SECTION] Boxes and messages
// [SECTION] Attributes
// [SECTION] Time, paths and dialogs
// [SECTION] Stored values and presets
// [SECTION] Patcher files and the clipboard
// [SECTION] The command table
#include "vorn/app/script.h"

#include "vorn/patcher/clipboard.h"
#include "vorn/patcher/patcher.h"
#include "vorn/patcher/patcherfile.h"
#include "vorn/patcher/presets.h"
#include "vorn/runtime/runtime.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace vorn {
namespace {

// [SECTION] Reading lines and atoms

struct Line {
    Script &script;
    long lineno;
    std::string command;
    std::string rest;            // the raw text after the command word
    std::vector<vn_atom> args;   // rest as atoms

    void error(const char *fmt, ...) VN_PRINTF(2, 3) {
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
    void usage(const char *form) { error("usage: %s", form); }

    std::string text(size_t i) const { return atom_to_text(args[i]); }
    bool integer(size_t i, long &v) {
        if (args[i].a_type != VN_ATOM_INT) {
            error("%s: \"%s\" is not an integer", command.c_str(), text(i).c_str());
            return false;
        }
        v = (long)args[i].a_w.w_long;
        return true;
    }
    bool number(size_t i, double &v) {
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
    Box *box(size_t i) {
        Box *b = box_find(text(i));
        if (!b) error("no box \"%s\"", text(i).c_str());
        return b;
    }
    std::vector<vn_atom> from(size_t i) const {
        return i < args.size() ? std::vector<vn_atom>(args.begin() + (long)i, args.end())
                               : std::vector<vn_atom>{};
    }
    // A file name of the command, relative ones lying in the script's folder.
    std::string file(size_t i) const {
        std::string f = text(i);
        return f.empty() || f[0] == '/' ? f : script.folder + "/" + f;
    }
};

void print_line(const std::string &head, const std::vector<vn_atom> &atoms) {
    std::string t = atoms_to_text((long)atoms.size(), const_cast<vn_atom *>(atoms.data()));
    std::printf("%s:%s%s\n", head.c_str(), t.empty() ? "" : " ", t.c_str());
}

// [SECTION] Boxes and messages

void cmd_new(Line &l) {
    if (l.args.size() < 2) return l.usage("new NAME CLASS [ARGUMENTS...]");
    std::string name = l.text(0), error;
    Patcher *p = patcher_current();
    if (patcher_find(p, name)) return l.error("the name \"%s\" is already in use", name.c_str());
    if (!box_new_text(p, name, l.from(1), &error)) l.error("new %s: %s", name.c_str(), error.c_str());
}

void send_into(Line &l, Box *b, long inlet, const std::vector<vn_atom> &atoms) {
    vn_symbol *sel = nullptr;
    std::vector<vn_atom> args;
    message_from_atoms(atoms, &sel, args);
    if (!sel) return l.error("%s: no message", l.command.c_str());
    object_send(b->inner, inlet, sel, (long)args.size(), args.data());
}

void cmd_send(Line &l) {
    if (l.args.size() < 2) return l.usage("send NAME ATOMS...");
    if (Box *b = l.box(0)) send_into(l, b, 0, l.from(1));
}

void cmd_in(Line &l) {
    if (l.args.size() < 3) return l.usage("in NAME INLET ATOMS...");
    Box *b = l.box(0);
    long n;
    if (!b || !l.integer(1, n)) return;
    if (n < 0 || n >= object_inlet_count(b->inner))
        return l.error("%s has no inlet %ld", l.text(0).c_str(), n);
    send_into(l, b, n, l.from(2));
}

void cmd_watch(Line &l) {
    if (l.args.size() != 1) return l.usage("watch NAME");
    if (Box *b = l.box(0)) box_watch(b);
}

void cmd_connect(Line &l, bool on) {
    if (l.args.size() != 4) return l.usage(on ? "connect A OUTLET B INLET" : "disconnect A OUTLET B INLET");
    Box *a = l.box(0);
    if (!a) return;
    Box *b = l.box(2);
    long k, n;
    if (!b || !l.integer(1, k) || !l.integer(3, n)) return;
    std::string an = l.text(0), bn = l.text(2);
    if (k < 0 || k >= object_outlet_count(a->inner))
        return l.error("%s has no outlet %ld", an.c_str(), k);
    if (n < 0 || n >= object_inlet_count(b->inner))
        return l.error("%s has no inlet %ld", bn.c_str(), n);
    if (on) {
        vn_err e = connect(a->inner, k, b->inner, n);
        if (e == VN_ERR_DUPLICATE)
            l.error("%s %ld is already connected to %s %ld", an.c_str(), k, bn.c_str(), n);
        else if (e != VN_ERR_NONE)
            l.error("cannot connect %s %ld to %s %ld (%d)", an.c_str(), k, bn.c_str(), n, (int)e);
    } else if (disconnect(a->inner, k, b->inner, n) != VN_ERR_NONE) {
        l.error("%s %ld is not connected to %s %ld", an.c_str(), k, bn.c_str(), n);
    }
}

void cmd_delete(Line &l) {
    if (l.args.size() != 1) return l.usage("delete NAME");
    if (Box *b = l.box(0)) box_free(b);
}

void cmd_dblclick(Line &l) {
    if (l.args.size() != 1) return l.usage("dblclick NAME");
    Box *b = l.box(0);
    if (!b) return;
    vn_method m = object_getmethod(b->inner, gensym("dblclick"));
    if (!m) return l.error("%s does not answer a double-click", l.text(0).c_str());
    reinterpret_cast<void (*)(vn_object *)>(m)(b->inner);
}

void cmd_redraws(Line &l) {
    if (l.args.size() != 1) return l.usage("redraws NAME");
    if (Box *b = l.box(0)) std::printf("%s.redraws: %ld\n", l.text(0).c_str(), box_redraw_count(b->inner));
}

// [SECTION] Attributes

// patching_rect belongs to the box, not to what its creator made.
bool box_rect_attr(Line &l, Box *b, vn_symbol *attr) {
    if (std::strcmp(attr->s_name, "patching_rect") != 0) return false;
    if (l.args.size() == 2) {
        std::vector<vn_atom> v(4);
        atom_setfloat(&v[0], b->rect.x);
        atom_setfloat(&v[1], b->rect.y);
        atom_setfloat(&v[2], b->rect.width);
        atom_setfloat(&v[3], b->rect.height);
        print_line(l.text(0) + ".patching_rect", v);
        return true;
    }
    double v[4];
    if (l.args.size() != 6) {
        l.error("attr %s patching_rect: needs four numbers", l.text(0).c_str());
        return true;
    }
    for (size_t i = 0; i < 4; i++) {
        if (!l.number(i + 2, v[i])) return true;
        // A patcher file has no text for an infinite coordinate: it would not come back.
        if (!std::isfinite(v[i])) {
            l.error("attr %s patching_rect: %s is not a finite number", l.text(0).c_str(), l.text(i + 2).c_str());
            return true;
        }
    }
    b->rect = vn_rect{v[0], v[1], v[2], v[3]};
    return true;
}

void cmd_attr(Line &l) {
    if (l.args.size() < 2) return l.usage("attr NAME ATTR [VALUES...]");
    Box *b = l.box(0);
    if (!b) return;
    std::string name = l.text(0), an = l.text(1);
    vn_symbol *attr = gensym(an.c_str());
    long flags = class_attr_flags(object_class(b->inner), attr);
    if (flags < 0) {
        if (!box_rect_attr(l, b, attr)) l.error("%s has no attribute \"%s\"", name.c_str(), an.c_str());
        return;
    }
    if (l.args.size() == 2) {
        if (flags & (VN_ATTR_GET_OPAQUE | VN_ATTR_GET_OPAQUE_USER))
            return l.error("attribute \"%s\" of %s is not readable", an.c_str(), name.c_str());
        long argc = 0;
        vn_atom *argv = nullptr;
        vn_err e = object_attr_getvalueof(b->inner, attr, &argc, &argv);
        std::vector<vn_atom> v;
        if (e == VN_ERR_NONE && argv && argc > 0) v.assign(argv, argv + argc);
        if (argv) sysmem_freeptr(argv);
        if (e == VN_ERR_NOT_FOUND) return l.error("%s has no attribute \"%s\"", name.c_str(), an.c_str());
        if (e != VN_ERR_NONE)
            return l.error("attribute \"%s\" of %s is not readable", an.c_str(), name.c_str());
        return print_line(name + "." + an, v);
    }
    if (flags & (VN_ATTR_SET_OPAQUE | VN_ATTR_SET_OPAQUE_USER))
        return l.error("attribute \"%s\" of %s is not writable", an.c_str(), name.c_str());
    std::vector<vn_atom> v = l.from(2);
    // A setter's own refusal is the object's to report; the host adds nothing.
    if (object_attr_setvalueof(b->inner, attr, (long)v.size(), v.data()) == VN_ERR_NOT_FOUND)
        l.error("%s has no attribute \"%s\"", name.c_str(), an.c_str());
}

// [SECTION] Time, paths and dialogs

void cmd_advance(Line &l) {
    double ms;
    if (l.args.size() != 1) return l.usage("advance MS");
    if (!l.number(0, ms)) return;
    if (!(ms >= 0) || std::isinf(ms)) return l.error("advance: %s is not a time from now", l.text(0).c_str());
    // Past the largest double the clock would read infinity, and every later clock with it.
    if (std::isinf(now() + ms)) return l.error("advance: %s takes the time past its end", l.text(0).c_str());
    advance(ms);
}

void cmd_time(Line &l) {
    if (!l.args.empty()) return l.usage("time");
    // Milliseconds to the microsecond, without trailing zeros: %g would turn long runs into
    // exponents. The largest double takes 309 digits before the point.
    char buf[320];
    std::snprintf(buf, sizeof buf, "%.3f", now());
    std::string t = buf;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    std::printf("time: %s\n", t.c_str());
}

void cmd_path(Line &l) {
    if (l.args.size() != 1) return l.usage("path DIR");
    path_add_search(l.file(0));
}

void cmd_dialog(Line &l) {
    if (l.args.size() != 1) return l.usage("dialog FILE | dialog cancel");
    if (l.args[0].a_type == VN_ATOM_SYM && std::strcmp(l.args[0].a_w.w_sym->s_name, "cancel") == 0)
        dialog_queue_cancel();
    else
        dialog_queue_file(l.text(0));
}

// [SECTION] Stored values and presets

void cmd_store(Line &l) {
    std::string what = l.args.empty() ? "" : l.text(0);
    if (what == "get" && l.args.size() == 2) {
        Box *b = l.box(1);
        if (!b) return;
        std::vector<vn_atom> v;
        auto r = storedvalue_get(b, v);
        if (!r) return l.error("%s has no stored value", l.text(1).c_str());
        if (*r != VN_ERR_NONE) return object_error(b->inner, "getvalueof failed (%d)", (int)*r);
        return print_line(l.text(1) + ".value", v);
    }
    if (what == "set" && l.args.size() >= 2) {
        Box *b = l.box(1);
        if (!b) return;
        std::vector<vn_atom> v = l.from(2);
        auto r = storedvalue_set(b, v);
        if (!r) return l.error("%s has no stored value", l.text(1).c_str());
        if (*r != VN_ERR_NONE) object_error(b->inner, "setvalueof failed (%d)", (int)*r);
        return;
    }
    l.usage("store get NAME | store set NAME ATOMS...");
}

void cmd_preset(Line &l) {
    std::string what = l.args.empty() ? "" : l.text(0);
    long n;
    if ((what != "store" && what != "recall") || l.args.size() != 2)
        return l.usage("preset store N | preset recall N");
    if (!l.integer(1, n)) return;
    if (what == "store")
        preset_store(patcher_current(), n);
    else if (!preset_recall(n))
        l.error("no preset %ld", n);
}

// [SECTION] Patcher files and the clipboard

void cmd_save(Line &l) {
    if (l.args.size() != 1) return l.usage("save FILE");
    patcher_save(patcher_current(), l.file(0), l.text(0));
}

void cmd_open(Line &l) {
    if (l.args.size() != 1) return l.usage("open FILE");
    if (Patcher *p = patcher_open(l.file(0), l.text(0))) patcher_set_current(p);
}

void cmd_close(Line &l) {
    if (!l.args.empty()) return l.usage("close");
    patcher_free(patcher_current());
    patcher_set_current(patcher_new());
}

// The rest of the line after "set" and its spaces is the text; in double quotes it is read
// with C escapes, so that line feeds can be put on the clipboard.
void cmd_clipboard(Line &l) {
    std::string rest = l.rest;
    size_t s = rest.find_first_not_of(" \t");
    rest = s == std::string::npos ? "" : rest.substr(s);
    if (rest.empty()) {
        std::printf("clipboard: \"%s\"\n", c_escape(clipboard_text()).c_str());
        return;
    }
    if (rest.compare(0, 3, "set") != 0 || (rest.size() > 3 && rest[3] != ' ' && rest[3] != '\t'))
        return l.usage("clipboard | clipboard set TEXT");
    std::string text = rest.substr(3);
    size_t start = text.find_first_not_of(" \t");
    text.erase(0, start == std::string::npos ? text.size() : start);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        std::string out, error;
        if (!c_unescape(text.substr(1, text.size() - 2), out, &error))
            return l.error("clipboard set: %s", error.c_str());
        text = out;
    }
    clipboard_set_text(text);
}

// [SECTION] The command table

void cmd_later(Line &l) { l.error("%s is not available yet", l.command.c_str()); }

struct Command {
    const char *name;
    std::function<void(Line &)> run;
    bool raw;  // takes its rest of line as text, not atoms
};

const std::vector<Command> &commands() {
    static const std::vector<Command> table = {
        {"new", cmd_new, false},
        {"send", cmd_send, false},
        {"in", cmd_in, false},
        {"watch", cmd_watch, false},
        {"connect", [](Line &l) { cmd_connect(l, true); }, false},
        {"disconnect", [](Line &l) { cmd_connect(l, false); }, false},
        {"delete", cmd_delete, false},
        {"attr", cmd_attr, false},
        {"advance", cmd_advance, false},
        {"time", cmd_time, false},
        {"path", cmd_path, false},
        {"dialog", cmd_dialog, false},
        {"store", cmd_store, false},
        {"preset", cmd_preset, false},
        {"save", cmd_save, false},
        {"open", cmd_open, false},
        {"close", cmd_close, false},
        {"clipboard", cmd_clipboard, true},
        {"dblclick", cmd_dblclick, false},
        {"redraws", cmd_redraws, false},
        {"render", cmd_later, true},
        {"mouse", cmd_later, true},
        {"key", cmd_later, true},
        {"menu", cmd_later, true},
        {"enabled", cmd_later, true},
    };
    return table;
}

}  // namespace

void Script::run_line(const std::string &raw, long lineno) {
    std::string text = raw;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    size_t s = text.find_first_not_of(" \t");
    if (s == std::string::npos || text[s] == '#') return;
    size_t e = text.find_first_of(" \t", s);
    Line l{*this, lineno, text.substr(s, e == std::string::npos ? std::string::npos : e - s),
           e == std::string::npos ? "" : text.substr(e), {}};

    const Command *cmd = nullptr;
    for (const Command &c : commands())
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
