// menubar.cpp: the menu bar the host draws at the top of every window. An editor window (a
// view with a command owner) has File, Edit, View, Tools and Table, each item a command of the
// owner, shown available and checked as the owner's enablers answer and hidden when the
// owner's class does not register it; a patcher window has the host's own File menu. The
// shortcuts are the ones the items show.
#include "vorn/app/window/window.h"

#include "vorn/graphics/graphics.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace vorn {
namespace {

// What an item does: a command of the window's owner, or one of the host's own.
enum class Action { Command, Close, New, Open, Save, SaveAs };

struct Item {
    const char *label;
    const char *command;   // the owner's command, for Action::Command
    const char *shortcut;  // as shown; with Ctrl (or Delete) it is also the key that runs it
    Action action = Action::Command;
};
struct Menu {
    const char *title;
    const Item *items;
    int count;
};
struct MenuSet {
    const Menu *menus;
    int count;
};

// Editor windows: File, Edit, View, Tools, then the others.
constexpr Item kEditorFile[] = {
    {"Save", "windsave", "Ctrl+S"},
    {"Save As...", "windsaveas", "Ctrl+Shift+S"},
    {"Import...", "import", ""},
    {"Export...", "export", ""},
    {"Export Picture...", "exportpicture", ""},
    {"Close", nullptr, "Ctrl+W", Action::Close},
};
constexpr Item kEdit[] = {
    {"Undo", "undo", "Ctrl+Z"},      {"Redo", "redo", "Ctrl+Shift+Z"}, {"Cut", "cut", "Ctrl+X"},
    {"Copy", "copy", "Ctrl+C"},      {"Paste", "paste", "Ctrl+V"},     {"Clear", "clr", "Delete"},
    {"Select All", "selectall", "Ctrl+A"},
};
constexpr Item kView[] = {
    {"Zoom In", "zoomin", "="},           {"Zoom Out", "zoomout", "-"}, {"Zoom to Selection", "zoomselection", ""},
    {"Zoom to Fit", "zoomfit", "Ctrl+0"}, {"Zoom Back", "zoomback", "Ctrl+Backspace"},
};
constexpr Item kTools[] = {
    {"Pencil", "penciltool", "B"}, {"Select", "selecttool", "M"}, {"Line", "linetool", "U"}, {"Hand", "handtool", "H"},
};
constexpr Item kTable[] = {
    {"Reverse", "reverse", ""},     {"Rotate", "rotate", ""}, {"Invert", "invert", ""}, {"Normalize", "normalize", ""},
    {"Randomize", "randomize", ""}, {"Ramp", "ramp", ""},     {"Smooth", "smooth", ""},
};
constexpr Menu kEditorMenus[] = {
    {"File", kEditorFile, (int)std::size(kEditorFile)},
    {"Edit", kEdit, (int)std::size(kEdit)},
    {"View", kView, (int)std::size(kView)},
    {"Tools", kTools, (int)std::size(kTools)},
    {"Table", kTable, (int)std::size(kTable)},
};

// Patcher windows: the host's own commands on the patcher and its file.
constexpr Item kPatcherFile[] = {
    {"New", nullptr, "Ctrl+N", Action::New},           {"Open...", nullptr, "Ctrl+O", Action::Open},
    {"Save", nullptr, "Ctrl+S", Action::Save},         {"Save As...", nullptr, "Ctrl+Shift+S", Action::SaveAs},
    {"Close", nullptr, "Ctrl+W", Action::Close},
};
constexpr Menu kPatcherMenus[] = {{"File", kPatcherFile, (int)std::size(kPatcherFile)}};

constexpr MenuSet kEditorSet{kEditorMenus, (int)std::size(kEditorMenus)};
constexpr MenuSet kPatcherSet{kPatcherMenus, (int)std::size(kPatcherMenus)};
constexpr int kMostMenus = std::max(kEditorSet.count, kPatcherSet.count);

const MenuSet &menus_of(const Window &w) { return view_command_owner(w.view) ? kEditorSet : kPatcherSet; }

// The left edge of each title and the right edge of the last.
struct Layout {
    int left[kMostMenus + 1];
};
Layout measure(const MenuSet &set) {
    Layout out{};
    int x = 0;
    for (int i = 0; i < set.count; ++i) {
        out.left[i] = x;
        x += 2 * kMenuTitlePad + (int)text_width(set.menus[i].title, kLookTextSize);
    }
    out.left[set.count] = x;
    return out;
}
const Layout &layout(const MenuSet &set) {
    static const Layout editor = measure(kEditorSet), patcher = measure(kPatcherSet);
    return &set == &kEditorSet ? editor : patcher;
}

int title_at(const Window &w, int x, int y) {
    if (y < 0 || y >= kMenuBarHeight) return -1;
    const MenuSet &set = menus_of(w);
    const Layout &l = layout(set);
    for (int i = 0; i < set.count; ++i)
        if (x >= l.left[i] && x < l.left[i + 1]) return i;
    return -1;
}

// The items of the open menu that the window has: an owner's command its class does not
// register is not shown.
std::vector<const Item *> shown_items(const Window &w, const Menu &m) {
    std::vector<const Item *> out;
    for (int i = 0; i < m.count; ++i) {
        const Item &it = m.items[i];
        if (it.action != Action::Command || view_command_known(w.view, gensym(it.command))) out.push_back(&it);
    }
    return out;
}

// The open menu's left edge: under its title, moved left as far as it must to stay inside
// the window (a narrow window shows its left part).
int menu_left(const Window &w) {
    return std::max(0, std::min(layout(menus_of(w)).left[w.open_menu], w.width - kMenuWidth - 1));
}

// The row of the open menu's shown items under x, y; -1 for none.
int item_at(const Window &w, int x, int y) {
    const MenuSet &set = menus_of(w);
    if (w.open_menu < 0 || w.open_menu >= set.count) return -1;
    int left = menu_left(w), top = kMenuBarHeight;
    if (x < left || x >= left + kMenuWidth || y < top) return -1;
    int i = (y - top) / kMenuItemHeight;
    return i < (int)shown_items(w, set.menus[w.open_menu]).size() ? i : -1;
}

// What the owner answers for the item now: its enabler (1 available), then the check mark
// the enabler set. The host's own items are always available.
struct State {
    bool enabled;
    bool checked;
};
State item_state(Window &w, const Item &it) {
    if (it.action != Action::Command) return {true, false};
    vn_symbol *cmd = gensym(it.command);
    bool enabled = view_command_state(w.view, cmd) == 1;
    return {enabled, view_command_checked(w.view, cmd) != 0};
}

void run_item(Window &w, const Item &it) {
    switch (it.action) {
        case Action::Command: return window_command(w, it.command);
        case Action::Close: return window_close_asking(w);
        case Action::New: return patcher_window_new();
        case Action::Open: return patcher_window_open();
        case Action::Save: return patcher_window_save(w, false);
        case Action::SaveAs: return patcher_window_save(w, true);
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
    const MenuSet &set = menus_of(w);
    const Layout &l = layout(set);
    int width = w.width;
    fill_rect(cr, kLookPanel, 0, 0, width, kMenuBarHeight);
    fill_rect(cr, kLookBarLine, 0, kMenuBarHeight - 1, width, 1);
    for (int i = 0; i < set.count; ++i) {
        bool open = i == w.open_menu;
        if (open) fill_rect(cr, kLookLit, l.left[i], 0, l.left[i + 1] - l.left[i], kMenuBarHeight - 1);
        draw_text(cr, set.menus[i].title, kLookTextSize, l.left[i] + kMenuTitlePad, 0, kMenuBarHeight - 1, open ? kLookWhite : kLookText);
    }
    if (w.open_menu < 0 || w.open_menu >= set.count) return;
    auto items = shown_items(w, set.menus[w.open_menu]);
    int left = menu_left(w), top = kMenuBarHeight;
    fill_rect(cr, kLookBarLine, left, top, kMenuWidth + 1, (int)items.size() * kMenuItemHeight + 1);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item &it = *items[i];
        State st = item_state(w, it);
        bool lit = (int)i == w.hot_item && st.enabled;
        int y = top + (int)i * kMenuItemHeight;
        fill_rect(cr, lit ? kLookLit : kLookWhite, left, y, kMenuWidth, kMenuItemHeight);
        const vn_rgba &ink = lit ? kLookWhite : st.enabled ? kLookText : kLookTextOff;
        if (st.checked) draw_text(cr, "\u2713", kLookTextSize, left + 4, y, kMenuItemHeight, ink);
        draw_text(cr, it.label, kLookTextSize, left + kMenuCheckWidth, y, kMenuItemHeight, ink);
        // The shortcut ends at the right edge.
        double sw = text_width(it.shortcut, kLookTextSize);
        draw_text(cr, it.shortcut, kLookTextSize, left + kMenuWidth - 8 - sw, y, kMenuItemHeight, ink);
    }
}

bool menubar_press(Window &w, int x, int y) {
    int t = title_at(w, x, y);
    if (t >= 0) {
        w.open_menu = t == w.open_menu ? -1 : t;
        w.hot_item = -1;
        return true;
    }
    if (w.open_menu < 0) return false;
    int i = item_at(w, x, y);
    const Item *it = i >= 0 ? shown_items(w, menus_of(w).menus[w.open_menu])[(size_t)i] : nullptr;
    w.open_menu = -1, w.hot_item = -1;
    // A greyed-out item does nothing; a press outside the menu only closes it.
    if (it && item_state(w, *it).enabled) run_item(w, *it);
    return true;
}

bool menubar_motion(Window &w, int x, int y) {
    if (w.open_menu < 0) return false;
    int t = title_at(w, x, y);
    if (t >= 0 && t != w.open_menu) w.open_menu = t;  // sliding along the bar opens the next menu
    w.hot_item = item_at(w, x, y);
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
    const MenuSet &set = menus_of(w);
    for (int m = 0; m < set.count; ++m) {
        for (const Item *it : shown_items(w, set.menus[m])) {
            SDL_Keycode k;
            bool c, s;
            if (!shortcut_key(it->shortcut, &k, &c, &s) || k != key || c != ctrl || s != shift) continue;
            w.open_menu = -1;
            // Runs only when its enabler answers 1, as the menu item would.
            if (item_state(w, *it).enabled) run_item(w, *it);
            return true;
        }
    }
    return false;
}

}  // namespace vorn
