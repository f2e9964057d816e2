// menubar.cpp: the menu bar the host draws at the top of every window, built from the host's
// menu table (menus.h). An editor window (a view with a command owner) shows the rows whose
// command its owner's class registers, available and checked as the owner's enablers answer,
// and Close; a patcher window shows the host's own commands on the patcher and its file.
#include "vorn/app/window/menus.h"
#include "vorn/app/window/window.h"

#include "vorn/graphics/graphics.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace vorn {
namespace {

// The host's own command of that name in the window; null when the command is not the host's
// there (in an editor window most are its owner's).
const HostCommand *host_command(const Window &w, const char *command) {
    bool editor = view_command_owner(w.view) != nullptr;
    for (const HostCommand &h : kHostCommands)
        if (std::strcmp(h.command, command) == 0 && (h.in_editor || !editor)) return &h;
    return nullptr;
}

// A menu of the window: its title and the rows whose command the window has.
struct Menu {
    const char *title;
    std::vector<const MenuRow *> rows;
};

// The window's menus in the table's order, each with the rows it has; a menu with none is not
// on its bar.
std::vector<Menu> menus_of(const Window &w) {
    std::vector<Menu> out;
    for (const MenuRow &r : kMenuRows) {
        if (!host_command(w, r.command) && !view_command_known(w.view, gensym(r.command))) continue;
        auto m = std::find_if(out.begin(), out.end(), [&](const Menu &k) { return std::strcmp(k.title, r.menu) == 0; });
        if (m == out.end()) m = out.insert(out.end(), Menu{r.menu, {}});
        m->rows.push_back(&r);
    }
    return out;
}

// A title's width on the bar, measured once.
int title_width(const char *title) {
    static std::vector<std::pair<const char *, int>> measured;
    for (const auto &k : measured)
        if (std::strcmp(k.first, title) == 0) return k.second;
    int width = 2 * kMenuTitlePad + (int)text_width(title, kLookTextSize);
    measured.emplace_back(title, width);
    return width;
}

// The left edge of each title and the right edge of the last.
std::vector<int> layout(const std::vector<Menu> &menus) {
    std::vector<int> left{0};
    for (const Menu &m : menus) left.push_back(left.back() + title_width(m.title));
    return left;
}

int title_at(const std::vector<Menu> &menus, int x, int y) {
    if (y < 0 || y >= kMenuBarHeight) return -1;
    std::vector<int> left = layout(menus);
    for (size_t i = 0; i < menus.size(); ++i)
        if (x >= left[i] && x < left[i + 1]) return (int)i;
    return -1;
}

// The open menu; null when none is (or the window's menus changed under it).
const Menu *open_menu(const Window &w, const std::vector<Menu> &menus) {
    return w.open_menu >= 0 && w.open_menu < (int)menus.size() ? &menus[(size_t)w.open_menu] : nullptr;
}

// The open menu's left edge: under its title, moved left as far as it must to stay inside
// the window (a narrow window shows its left part).
int menu_left(const Window &w, const std::vector<Menu> &menus) {
    return std::max(0, std::min(layout(menus)[(size_t)w.open_menu], w.width - kMenuWidth - 1));
}

// The row of the open menu under x, y; -1 for none.
int item_at(const Window &w, const std::vector<Menu> &menus, int x, int y) {
    const Menu *m = open_menu(w, menus);
    if (!m) return -1;
    int left = menu_left(w, menus), top = kMenuBarHeight;
    if (x < left || x >= left + kMenuWidth || y < top) return -1;
    int i = (y - top) / kMenuItemHeight;
    return i < (int)m->rows.size() ? i : -1;
}

// What the owner answers for the row now: its enabler (1 available), then the check mark
// the enabler set. The host's own commands are always available.
struct State {
    bool enabled;
    bool checked;
};
State item_state(Window &w, const MenuRow &r) {
    if (host_command(w, r.command)) return {true, false};
    vn_symbol *cmd = gensym(r.command);
    bool enabled = view_command_state(w.view, cmd) == 1;
    return {enabled, view_command_checked(w.view, cmd) != 0};
}

void run_item(Window &w, const MenuRow &r) {
    const HostCommand *h = host_command(w, r.command);
    if (!h) return window_command(w, r.command);
    switch (h->action) {
        case HostAction::Close: return window_close_asking(w);
        case HostAction::New: return patcher_window_new();
        case HostAction::Open: return patcher_window_open();
        case HostAction::Save: return patcher_window_save(w, false);
        case HostAction::SaveAs: return patcher_window_save(w, true);
    }
}

// The key and modifiers an item's shortcut names ("Ctrl+Shift+S", "Delete"); false for the
// keys the view takes as typed text (B, =) and for none.
bool shortcut_key(const char *shortcut, SDL_Keycode *key, bool *ctrl, bool *shift) {
    *ctrl = *shift = false;
    const char *p = shortcut;
    for (;;) {
        if (std::strncmp(p, "Ctrl+", 5) == 0) *ctrl = true, p += 5;
        else if (std::strncmp(p, "Shift+", 6) == 0) *shift = true, p += 6;
        else break;
    }
    if (!*ctrl && std::strcmp(p, "Delete") != 0) return false;
    *key = SDL_GetKeyFromName(p);
    return *key != SDLK_UNKNOWN;
}

}  // namespace

void menubar_draw(Window &w, cairo_t *cr) {
    std::vector<Menu> menus = menus_of(w);
    std::vector<int> l = layout(menus);
    int width = w.width;
    fill_rect(cr, kLookPanel, 0, 0, width, kMenuBarHeight);
    fill_rect(cr, kLookBarLine, 0, kMenuBarHeight - 1, width, 1);
    for (size_t i = 0; i < menus.size(); ++i) {
        bool open = (int)i == w.open_menu;
        if (open) fill_rect(cr, kLookLit, l[i], 0, l[i + 1] - l[i], kMenuBarHeight - 1);
        draw_text(cr, menus[i].title, kLookTextSize, l[i] + kMenuTitlePad, 0, kMenuBarHeight - 1, open ? kLookWhite : kLookText);
    }
    const Menu *m = open_menu(w, menus);
    if (!m) return;
    int left = menu_left(w, menus), top = kMenuBarHeight;
    fill_rect(cr, kLookBarLine, left, top, kMenuWidth + 1, (int)m->rows.size() * kMenuItemHeight + 1);
    for (size_t i = 0; i < m->rows.size(); ++i) {
        const MenuRow &r = *m->rows[i];
        State st = item_state(w, r);
        bool lit = (int)i == w.hot_item && st.enabled;
        int y = top + (int)i * kMenuItemHeight;
        fill_rect(cr, lit ? kLookLit : kLookWhite, left, y, kMenuWidth, kMenuItemHeight);
        const vn_rgba &ink = lit ? kLookWhite : st.enabled ? kLookText : kLookTextOff;
        if (st.checked) draw_text(cr, "\u2713", kLookTextSize, left + 4, y, kMenuItemHeight, ink);
        draw_text(cr, r.label, kLookTextSize, left + kMenuCheckWidth, y, kMenuItemHeight, ink);
        // The shortcut ends at the right edge.
        double sw = text_width(r.shortcut, kLookTextSize);
        draw_text(cr, r.shortcut, kLookTextSize, left + kMenuWidth - 8 - sw, y, kMenuItemHeight, ink);
    }
}

bool menubar_press(Window &w, int x, int y) {
    std::vector<Menu> menus = menus_of(w);
    int t = title_at(menus, x, y);
    if (t >= 0) {
        w.open_menu = t == w.open_menu ? -1 : t;
        w.hot_item = -1;
        return true;
    }
    if (w.open_menu < 0) return false;
    int i = item_at(w, menus, x, y);
    const MenuRow *r = i >= 0 ? open_menu(w, menus)->rows[(size_t)i] : nullptr;
    w.open_menu = -1, w.hot_item = -1;
    // A greyed-out item does nothing; a press outside the menu only closes it.
    if (r && item_state(w, *r).enabled) run_item(w, *r);
    return true;
}

bool menubar_motion(Window &w, int x, int y) {
    if (w.open_menu < 0) return false;
    std::vector<Menu> menus = menus_of(w);
    int t = title_at(menus, x, y);
    if (t >= 0 && t != w.open_menu) w.open_menu = t;  // sliding along the bar opens the next menu
    w.hot_item = item_at(w, menus, x, y);
    return true;
}

bool menubar_shortcut(Window &w, SDL_Keycode key, Uint16 mods) {
    bool ctrl = mods & KMOD_CTRL, shift = mods & KMOD_SHIFT;
    if (ctrl && key == SDLK_q) {
        w.open_menu = -1;
        quit_asking();
        return true;
    }
    if (!ctrl && key == SDLK_BACKSPACE) key = SDLK_DELETE;  // either key clears
    for (const Menu &m : menus_of(w)) {
        for (const MenuRow *r : m.rows) {
            SDL_Keycode k;
            bool c, s;
            if (!shortcut_key(r->shortcut, &k, &c, &s) || k != key || c != ctrl || s != shift) continue;
            w.open_menu = -1;
            // Runs only when its enabler answers 1, as the menu item would.
            if (item_state(w, *r).enabled) run_item(w, *r);
            return true;
        }
    }
    return false;
}

}  // namespace vorn
