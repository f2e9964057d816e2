// menubar.cpp: the menu bar the host draws at the top of a window whose view has a command
// owner (an editor window): Edit, Tools, View and File, each item a command of the owner,
// shown available and checked as the owner's enablers answer, with the usual shortcuts.
#include "vorn/app/window/window.h"

#include "vorn/graphics/graphics.h"

#include <algorithm>
#include <iterator>

namespace vorn {
namespace {

struct Item {
    const char *label;
    const char *command;   // the owner's command; null for the host's own Close
    const char *shortcut;  // as shown; the keys are in menubar_shortcut
};
struct Menu {
    const char *title;
    const Item *items;
    int count;
};

constexpr Item kEdit[] = {
    {"Undo", "undo", "Ctrl+Z"},      {"Redo", "redo", "Ctrl+Shift+Z"}, {"Cut", "cut", "Ctrl+X"},
    {"Copy", "copy", "Ctrl+C"},      {"Paste", "paste", "Ctrl+V"},     {"Clear", "clr", "Delete"},
    {"Select All", "selectall", "Ctrl+A"},
};
constexpr Item kTools[] = {
    {"Pencil", "penciltool", "B"}, {"Select", "selecttool", "M"}, {"Line", "linetool", "U"}, {"Hand", "handtool", "H"},
};
constexpr Item kView[] = {{"Zoom In", "zoomin", "="}, {"Zoom Out", "zoomout", "-"}};
constexpr Item kFile[] = {
    {"Save", "windsave", "Ctrl+S"}, {"Save As...", "windsaveas", "Ctrl+Shift+S"}, {"Close", nullptr, "Ctrl+W"},
};
constexpr Menu kMenus[] = {
    {"Edit", kEdit, (int)std::size(kEdit)},
    {"Tools", kTools, (int)std::size(kTools)},
    {"View", kView, (int)std::size(kView)},
    {"File", kFile, (int)std::size(kFile)},
};
constexpr int kMenuCount = (int)std::size(kMenus);

// The left edge of each title and the right edge of the last.
struct Layout {
    int left[kMenuCount + 1];
};
Layout layout() {
    static Layout l = [] {
        Layout out{};
        int x = 0;
        for (int i = 0; i < kMenuCount; ++i) {
            out.left[i] = x;
            x += 2 * kMenuTitlePad + (int)text_width(kMenus[i].title, kLookTextSize);
        }
        out.left[kMenuCount] = x;
        return out;
    }();
    return l;
}

int title_at(int x, int y) {
    if (y < 0 || y >= kMenuBarHeight) return -1;
    Layout l = layout();
    for (int i = 0; i < kMenuCount; ++i)
        if (x >= l.left[i] && x < l.left[i + 1]) return i;
    return -1;
}

// The open menu's left edge: under its title, moved left as far as it must to stay inside
// the window (a narrow window shows its left part).
int menu_left(const Window &w) {
    return std::max(0, std::min(layout().left[w.open_menu], w.width - kMenuWidth - 1));
}

int item_at(const Window &w, int x, int y) {
    if (w.open_menu < 0) return -1;
    int left = menu_left(w), top = kMenuBarHeight;
    if (x < left || x >= left + kMenuWidth || y < top) return -1;
    int i = (y - top) / kMenuItemHeight;
    return i < kMenus[w.open_menu].count ? i : -1;
}

// What the owner answers for the item now: its enabler (1 available), then the check mark
// the enabler set.
struct State {
    bool enabled;
    bool checked;
};
State item_state(Window &w, const Item &it) {
    if (!it.command) return {true, false};
    vn_symbol *cmd = gensym(it.command);
    bool enabled = view_command_state(w.view, cmd) == 1;
    return {enabled, view_command_checked(w.view, cmd) != 0};
}

void run_item(Window &w, const Item &it) {
    if (!it.command) return window_close(w);
    window_command(w, it.command);
}

}  // namespace

void menubar_draw(Window &w, cairo_t *cr) {
    Layout l = layout();
    int width = w.width;
    fill_rect(cr, kLookPanel, 0, 0, width, kMenuBarHeight);
    fill_rect(cr, kLookBarLine, 0, kMenuBarHeight - 1, width, 1);
    for (int i = 0; i < kMenuCount; ++i) {
        bool open = i == w.open_menu;
        if (open) fill_rect(cr, kLookLit, l.left[i], 0, l.left[i + 1] - l.left[i], kMenuBarHeight - 1);
        draw_text(cr, kMenus[i].title, kLookTextSize, l.left[i] + kMenuTitlePad, 0, kMenuBarHeight - 1, open ? kLookWhite : kLookText);
    }
    if (w.open_menu < 0) return;
    const Menu &m = kMenus[w.open_menu];
    int left = menu_left(w), top = kMenuBarHeight;
    fill_rect(cr, kLookBarLine, left, top, kMenuWidth + 1, m.count * kMenuItemHeight + 1);
    for (int i = 0; i < m.count; ++i) {
        State st = item_state(w, m.items[i]);
        bool lit = i == w.hot_item && st.enabled;
        int y = top + i * kMenuItemHeight;
        fill_rect(cr, lit ? kLookLit : kLookWhite, left, y, kMenuWidth, kMenuItemHeight);
        const vn_rgba &ink = lit ? kLookWhite : st.enabled ? kLookText : kLookTextOff;
        if (st.checked) draw_text(cr, "\u2713", kLookTextSize, left + 4, y, kMenuItemHeight, ink);
        draw_text(cr, m.items[i].label, kLookTextSize, left + kMenuCheckWidth, y, kMenuItemHeight, ink);
        // The shortcut ends at the right edge.
        double sw = text_width(m.items[i].shortcut, kLookTextSize);
        draw_text(cr, m.items[i].shortcut, kLookTextSize, left + kMenuWidth - 8 - sw, y, kMenuItemHeight, ink);
    }
}

bool menubar_press(Window &w, int x, int y) {
    int t = title_at(x, y);
    if (t >= 0) {
        w.open_menu = t == w.open_menu ? -1 : t;
        w.hot_item = -1;
        return true;
    }
    if (w.open_menu < 0) return false;
    int i = item_at(w, x, y);
    const Menu &m = kMenus[w.open_menu];
    w.open_menu = -1, w.hot_item = -1;
    // A greyed-out item does nothing; a press outside the menu only closes it.
    if (i >= 0 && item_state(w, m.items[i]).enabled) run_item(w, m.items[i]);
    return true;
}

bool menubar_motion(Window &w, int x, int y) {
    if (w.open_menu < 0) return false;
    int t = title_at(x, y);
    if (t >= 0 && t != w.open_menu) w.open_menu = t;  // sliding along the bar opens the next menu
    w.hot_item = item_at(w, x, y);
    return true;
}

bool menubar_shortcut(Window &w, SDL_Keycode key, Uint16 mods) {
    if (!w.bar) return false;
    bool ctrl = mods & KMOD_CTRL, shift = mods & KMOD_SHIFT;
    const char *cmd = nullptr;
    if (ctrl) {
        switch (key) {
            case SDLK_z: cmd = shift ? "redo" : "undo"; break;
            case SDLK_x: cmd = "cut"; break;
            case SDLK_c: cmd = "copy"; break;
            case SDLK_v: cmd = "paste"; break;
            case SDLK_a: cmd = "selectall"; break;
            case SDLK_s: cmd = shift ? "windsaveas" : "windsave"; break;
            case SDLK_w: window_close(w); return true;
            default: return false;
        }
    } else if (key == SDLK_DELETE || key == SDLK_BACKSPACE) {
        cmd = "clr";
    } else {
        return false;
    }
    w.open_menu = -1;
    window_command(w, cmd);  // runs only when its enabler answers 1, as the menu item would
    return true;
}

}  // namespace vorn
