// script_views.cpp: the script commands of views and windows: pointer, keys, double-clicks, cursors
// and redraws of boxes; the menu commands, rectangle, title and closing of windows that boxes
// made. The window of box t is named t, the view in it t.view.
#include "vorn/app/commands.h"

#include "vorn/app/escape.h"
#include "vorn/patcher/patcherpicture.h"
#include "vorn/patcher/views.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace vorn {
namespace {

// The window that NAME made; null after reporting that it has none (or that there is no such
// box). A made window that was never opened has no view yet, and counts as none.
Patcher *window_of(Line &l, size_t i) {
    std::string name = l.text(i);
    Patcher *w = window_find(name);
    if (w && patcher_firstview(w)) return w;
    if (!box_find(name)) l.error("no box \"%s\"", name.c_str());
    else l.error("%s has no window", name.c_str());
    return nullptr;
}

// A view with an owner for its commands; null after reporting.
vn_object *command_view(Line &l) {
    Patcher *w = window_of(l, 0);
    if (!w) return nullptr;
    vn_object *view = patcher_firstview(w);
    if (!view_command_owner(view)) {
        l.error("the window of %s has no command owner", l.text(0).c_str());
        return nullptr;
    }
    return view;
}

vn_symbol *command_of(Line &l, vn_object *view) {
    vn_symbol *cmd = gensym(l.text(1).c_str());
    if (view_command_state(view, cmd) < 0) {
        l.error("the window of %s has no command \"%s\"", l.text(0).c_str(), cmd->s_name);
        return nullptr;
    }
    return cmd;
}

// Keys by name, for those a script line cannot hold as themselves.
struct NamedKey {
    const char *name;
    long code;
};
constexpr NamedKey kKeys[] = {{"space", ' '}, {"return", VN_KEY_RETURN}, {"tab", '\t'},
                              {"escape", VN_KEY_ESCAPE}, {"backspace", VN_KEY_BACKSPACE},
                              {"delete", VN_KEY_DELETE}};
// The arrows carry no text character: they reach the box as a key code with character 0.
constexpr NamedKey kArrows[] = {{"up", VN_KEY_UP}, {"down", VN_KEY_DOWN}, {"left", VN_KEY_LEFT},
                                {"right", VN_KEY_RIGHT}};

// One character (its code point, for UTF-8 text) or a key name; -1 for anything else.
long key_character(const std::string &t) {
    for (const NamedKey &k : kKeys)
        if (t == k.name) return k.code;
    auto u = [&](size_t i) { return (unsigned char)t[i]; };
    if (t.size() == 1) return u(0);
    if (t.size() == 2 && (u(0) & 0xE0) == 0xC0 && (u(1) & 0xC0) == 0x80)
        return ((u(0) & 0x1F) << 6) | (u(1) & 0x3F);
    if (t.size() == 3 && (u(0) & 0xF0) == 0xE0 && (u(1) & 0xC0) == 0x80 && (u(2) & 0xC0) == 0x80)
        return ((u(0) & 0x0F) << 12) | ((u(1) & 0x3F) << 6) | (u(2) & 0x3F);
    if (t.size() == 4 && (u(0) & 0xF8) == 0xF0 && (u(1) & 0xC0) == 0x80 && (u(2) & 0xC0) == 0x80 &&
        (u(3) & 0xC0) == 0x80) {
        long c = ((u(0) & 0x07L) << 18) | ((u(1) & 0x3FL) << 12) | ((u(2) & 0x3FL) << 6) | (u(3) & 0x3FL);
        return c <= 0x10FFFF ? c : -1;  // past the last character there is none
    }
    return -1;
}

bool modifiers(Line &l, size_t i, long &mods) {
    mods = 0;
    return i >= l.args.size() || l.integer(i, mods);
}

}  // namespace

void cmd_dblclick(Line &l) {
    if (l.args.size() != 1) return l.usage();
    Box *b = l.box(0);
    if (!b) return;
    if (!box_dblclick(b)) l.error("%s does not answer a double-click", l.text(0).c_str());
}

void cmd_redraws(Line &l) {
    if (l.args.size() != 1) return l.usage();
    if (Box *b = l.box(0)) std::printf("%s.redraws: %ld\n", l.text(0).c_str(), box_redraw_count(b->inner));
}

void cmd_cursor(Line &l) {
    if (l.args.size() != 1) return l.usage();
    if (Box *b = l.box(0)) std::printf("%s.cursor: %ld\n", l.text(0).c_str(), box_is_ui(b) ? b->cursor : 0L);
}

void cmd_mouse(Line &l) {
    if (l.args.size() != 4 && l.args.size() != 5) return l.usage();
    Box *b = l.box(0);
    double x, y;
    long mods;
    if (!b || !l.number(2, x) || !l.number(3, y) || !modifiers(l, 4, mods)) return;
    bool any = false;
    for (const char *e : {"mousedown", "mousedrag", "mouseup", "mousemove", "mouseenter", "mouseleave"})
        any = any || object_getmethod(b->inner, gensym(e));
    if (!any) return l.error("%s does not answer the pointer", l.text(0).c_str());
    if (!box_mouse(b, l.text(1), vn_point{x, y}, mods))
        l.error("mouse: \"%s\" is not down, drag, up, move, enter or leave", l.text(1).c_str());
}

// The key goes to the box named, or to the box with the focus in the window named.
void cmd_key(Line &l) {
    if (l.args.size() != 2 && l.args.size() != 3) return l.usage();
    std::string name = l.text(0);
    Box *b = box_find(name);
    bool handles = b && (object_getmethod(b->inner, gensym("key")) || object_getmethod(b->inner, gensym("keyfilter")));
    if (!handles)
        if (Patcher *w = window_find(name); w && patcher_firstview(w)) {
            b = w->focus ? box_of_object(w->focus) : nullptr;
            if (!b) return l.error("the window of %s has no box with the focus", name.c_str());
        }
    if (!b) return l.error("no box \"%s\"", name.c_str());
    if (!object_getmethod(b->inner, gensym("key")) && !object_getmethod(b->inner, gensym("keyfilter")))
        return l.error("%s does not take keys", name.c_str());
    long ch = key_character(l.text(1)), code = ch, mods;
    for (const NamedKey &k : kArrows)
        if (l.text(1) == k.name) code = k.code, ch = 0;
    if (code < 0) return l.error("key: \"%s\" is not one character or a key name", l.text(1).c_str());
    if (!modifiers(l, 2, mods)) return;
    box_key(b, code, mods, ch);
}

void cmd_menu(Line &l) {
    if (l.args.size() != 2) return l.usage();
    vn_object *view = command_view(l);
    vn_symbol *cmd = view ? command_of(l, view) : nullptr;
    // A command whose enabler answers 0 is greyed out: choosing it does nothing.
    if (cmd) view_command_run(view, cmd);
}

void cmd_enabled(Line &l) {
    if (l.args.size() != 2) return l.usage();
    vn_object *view = command_view(l);
    vn_symbol *cmd = view ? command_of(l, view) : nullptr;
    if (!cmd) return;
    long state = view_command_state(view, cmd);
    std::printf("%s.%s: enabled %ld checked %ld\n", l.text(0).c_str(), cmd->s_name, state,
                view_command_checked(view, cmd));
}

void cmd_window(Line &l) {
    if (l.args.empty()) return l.usage();
    std::string name = l.text(0), what = l.args.size() > 1 ? l.text(1) : "";
    if (l.args.size() == 1) {
        Patcher *w = window_find(name);
        vn_object *view = patcher_firstview(w);
        if (!view) {
            if (!box_find(name)) return l.error("no box \"%s\"", name.c_str());
            return (void)std::printf("%s.window: none\n", name.c_str());
        }
        vn_rect r{};
        patcherview_get_rect(view, &r);
        vn_atom v[4];
        rect_to_atoms(r, v);
        std::printf("%s.window: %s visible %d title \"%s\"\n", name.c_str(),
                    atoms_to_text(4, v).c_str(), view_visible(view) ? 1 : 0,
                    c_escape(view_title(view)).c_str());
        return;
    }
    if (what == "size" || what == "move") {
        double a, b;
        if (l.args.size() != 4) return l.usage(what == "size" ? "window NAME size W H" : "window NAME move L T");
        if (!l.number(2, a) || !l.number(3, b)) return;
        if (!std::isfinite(a) || !std::isfinite(b))
            return l.error("window %s: the numbers must be finite", what.c_str());
        Patcher *w = window_of(l, 0);
        if (!w) return;
        vn_object *view = patcher_firstview(w);
        vn_rect r{};
        patcherview_get_rect(view, &r);
        if (what == "size") r.width = a, r.height = b;
        else r.x = a, r.y = b;
        ActingScope acting(view);
        return view_set_rect(view, r);
    }
    if (what == "close") {
        if (l.args.size() != 2) return l.usage("window NAME close");
        if (Patcher *w = window_of(l, 0)) patcher_free(w);
        return;
    }
    if (what == "snapshot") {
        if (l.args.size() != 3) return l.usage("window NAME snapshot FILE.png");
        if (Patcher *w = window_of(l, 0)) patcher_snapshot_picture(w, patcher_firstview(w), l.file(2));
        return;
    }
    l.usage();
}

void cmd_render(Line &l) {
    if (l.args.size() != 2) return l.usage();
    if (Box *b = l.box(0)) box_render_picture(b, patcher_firstview(b->patcher), l.file(1));
}

void cmd_snapshot(Line &l) {
    if (l.args.size() != 1) return l.usage();
    Patcher *p = patcher_current();
    patcher_snapshot_picture(p, patcher_firstview(p), l.file(0));
}

}  // namespace vorn
