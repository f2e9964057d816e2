// window.h: what the parts of the windowed front end share: one SDL window per patcher view,
// its pixels, its pointer state and its menu bar. Internal to vorn/app/window.
#pragma once

#include "vorn/patcher/patcher.h"
#include "vorn/patcher/views.h"

#include <SDL.h>
#include <cairo.h>

#include <string>

namespace vorn {

constexpr int kMenuBarHeight = 22;

struct Window {
    Patcher *patcher = nullptr;
    vn_object *view = nullptr;      // the patcher view this window shows
    SDL_Window *win = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    int tex_w = 0, tex_h = 0;       // the texture's size: the content and the menu bar above it
    int width = 0, height = 0;      // the content (the view's size in pixels)
    int bar = 0;                    // menu bar height: kMenuBarHeight with a command owner, else 0
    int x = 0, y = 0;               // the view's position as last seen or set
    std::string title;
    bool shown = true;
    bool dirty = true;              // paint at the next frame

    // The pointer. Boxes are kept by their object and found again each time: an event may
    // free them.
    vn_object *hover = nullptr;     // the UI box under the pointer
    vn_object *grab = nullptr;      // the UI box that took the button down, until it is up
    long cursor = 0;                // the cursor code shown

    // The menu bar
    int open_menu = -1;             // the menu dropped down; -1 for none
    int hot_item = -1;              // the item under the pointer in it
};

// [SECTION] Menu bar (menubar.cpp)
// Draws the bar (and the open menu over the content) into cr, whose origin is the window's top
// left. Asks the owner for every item's state while it draws.
void menubar_draw(Window &w, cairo_t *cr);
// A button down at x, y (window pixels) with the bar or a menu open: opens, closes or runs.
// False when the event is not the bar's (no menu open and not on the bar).
bool menubar_press(Window &w, int x, int y);
// The pointer moved with a menu open: the item under it lights up. False when no menu is open.
bool menubar_motion(Window &w, int x, int y);
// The shortcut of a key with the modifiers, run as its menu item would be; false when the key
// is not a shortcut of an editor window.
bool menubar_shortcut(Window &w, SDL_Keycode key, Uint16 mods);

// [SECTION] What the loop does for the other parts (loop.cpp)
// Runs the window's command by name as its menu would (only when its enabler answers 1).
void window_command(Window &w, const char *command);
// The close control: the window's patcher is freed (the owner hears of it first).
void window_close(Window &w);

// Paints the window (the host's picture of its patcher under the menu bar) into its texture
// and presents it.
void window_paint(Window &w);
// Draws what the window shows into cr, whose origin is the window's top left: the menu bar,
// then the patcher drawn as snapshot draws it, then a dialog if one is up.
void window_draw(Window &w, cairo_t *cr);
// The window that has the keyboard (the one last clicked or typed into); null for none.
Window *window_active();
// Runs frames (events, painting; no clocks, deferred calls or commands) until done() answers
// true or every window is gone: the loop of a modal dialog.
void modal_loop(bool (*done)());

// [SECTION] File dialog (dialog.cpp)
// Asks for a file name in the active window; `file` holds the suggestion on the way in.
// False when cancelled. Runs a modal loop until answered.
bool dialog_ask(bool save, std::string &file);
// While a dialog is up: draws it over the window that asked, and takes every key and text.
bool dialog_showing(const Window &w);
void dialog_draw(Window &w, cairo_t *cr);
void dialog_event(const SDL_Event &e);
// The window closed under the dialog: it is cancelled.
void dialog_cancel();

}  // namespace vorn
