// window.h: what the parts of the windowed front end share: one SDL window per patcher view,
// its pixels, its pointer state and its menu bar. Internal to vorn/app/window.
#pragma once

#include "vorn/app/window/look.h"

#include "vorn/files/files.h"
#include "vorn/patcher/clipboard.h"
#include "vorn/patcher/patcher.h"
#include "vorn/patcher/views.h"

#include <SDL.h>
#include <cairo.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vorn {

struct Window {
    Patcher *patcher = nullptr;
    vn_object *view = nullptr;      // the patcher view this window shows
    SDL_Window *win = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    int tex_w = 0, tex_h = 0;       // the texture's size: the content and the menu bar above it
    long long held = 0;             // framebuffer bytes counted against the memory limit
    int width = 0, height = 0;      // the content (the view's size in pixels)
    int bar = 0;                    // menu bar height: kMenuBarHeight (every window has the bar)
    int x = 0, y = 0;               // the view's position as last seen or set
    int asked_x = 0, asked_y = 0;   // where the host last put it: a window manager may move
                                    // it on, to make room for its frame
    int placing = 0;                // looks left while it is being placed (placement.cpp)
    int sent_x = 0, sent_y = 0;     // the position last sent to SDL for that
    std::string title;
    bool shown = true;
    bool dirty = true;              // paint at the next frame
    std::string notice;             // what just failed (a clipboard transfer), shown until the next click or key

    // The pointer. Boxes are kept by their object and found again each time: an event may
    // free them.
    vn_object *hover = nullptr;     // the UI box under the pointer
    vn_object *grab = nullptr;      // the UI box that took the button down, until it is up
    long cursor = 0;                // the cursor code shown

    // Scrolling (scroll.cpp)
    int scroll_x = 0, scroll_y = 0;      // the content's pixels scrolled off at the left and top
    int held_bar = -1;                   // the bar whose thumb is held: 0 across, 1 down; -1 none
    int held_from = 0, held_scroll = 0;  // where along it the thumb was taken, and the scroll then

    // The menu bar
    int open_menu = -1;             // the menu dropped down; -1 for none
    int hot_item = -1;              // the row under the pointer in it (of the items shown)
};

// [SECTION] Menu bar (menubar.cpp)
// Every window has the bar: an editor window its owner's commands, a patcher window the
// host's own File menu (patcherwindow.cpp).
// Draws the bar (and the open menu over the content) into cr, whose origin is the window's top
// left. Asks the owner for every item's state while it draws.
void menubar_draw(Window &w, cairo_t *cr);
// A button down at x, y (window pixels) with the bar or a menu open: opens, closes or runs.
// False when the event is not the bar's (no menu open and not on the bar).
bool menubar_press(Window &w, int x, int y);
// The pointer moved with a menu open: the item under it lights up. False when no menu is open.
bool menubar_motion(Window &w, int x, int y);
// The shortcut of a key with the modifiers, run as its menu item would be (Ctrl+Q quits,
// asking first); false when the key is no shortcut of the window.
bool menubar_shortcut(Window &w, SDL_Keycode key, Uint16 mods);

// [SECTION] What the loop does for the other parts (loop.cpp)
// True while the window's patcher is open and still shows the window's view: an event may
// free either, and nothing of the window is touched after that.
bool window_alive(const Window &w);
// The window that has the keyboard (the one last clicked or typed into); null for none.
Window *window_active();
// The window takes the keyboard (it was clicked or typed into).
void window_activate(Window &w);
// Runs the window's command by name as its menu would (only when its enabler answers 1).
void window_command(Window &w, const char *command);
// Closes the window at once: its patcher is freed (the owner hears of it first). When it was
// the last window the run ends.
void window_close(Window &w);
// The window that shows the patcher; null when it has none.
Window *window_of_patcher(const Patcher *p);
// Ends the run after this frame.
void windows_quit();
// The windows open, in the order they opened.
std::vector<Window *> windows_open();
// The window that shows x: the one its box stands in, or the editor it owns; null for none.
Window *window_of_object(vn_object *x);
// Brings the window to the front and gives it the keyboard, through the window manager where
// there is one: what asks the user is seen and answered there.
void window_raise(Window &w);

// [SECTION] A window's pixels (windowpaint.cpp)
// Counts the window's framebuffer at its size against the memory limit. A size beyond what the
// limit leaves gives way to the largest of the same proportions that fits, and the console
// says so. False, holding nothing, when not even that can be had.
bool hold_framebuffer(Window &w);
// Paints the window (the host's picture of its patcher under the menu bar) into its texture
// and presents it.
void window_paint(Window &w);
// Draws what the window shows into cr, whose origin is the window's top left: the menu bar,
// then the patcher drawn as snapshot draws it, then a dialog if one is up.
void window_draw(Window &w, cairo_t *cr);

// [SECTION] Where windows open (placement.cpp)
// Where a new window for the patcher opens, given the rectangle its view asks for (the
// content's, under the menu bar): on the screen, beside the window of the box that opened it,
// or cascaded.
vn_rect window_placement(Patcher *p, vn_rect asked);
// The window opened (a later one cascades from it) or went.
void placement_opened(Window &w);
void placement_forget(const Window &w);
// Puts the window itself (not a window manager's frame around it) at x, y on the screen: the
// host looks where it lands for a while (placement_check, each frame) and asks again.
void placement_move(Window &w, int x, int y);
void placement_check(Window &w);
// True while a window is being placed: the loop looks again soon, with no event.
bool placement_pending();
// The window was moved to x, y (SDL_WINDOWEVENT_MOVED). True while it is being placed and x, y
// is no farther from where it asked than a frame: the move is the window manager's, and the
// view keeps its rectangle. Without that every save and reopen would move it by the frame.
bool placement_framed(Window &w, int x, int y);

// [SECTION] Pointer and keys (input.cpp)
// The events of the pointer and the keyboard in the window, turned into the host's calls on
// its boxes and its menu bar. The event may free the window's patcher: callers check
// window_alive before touching the window again.
void input_button(Window &w, const SDL_MouseButtonEvent &e);
void input_motion(Window &w, const SDL_MouseMotionEvent &e);
// The pointer left the window.
void input_leave(Window &w);
// The wheel: a box under the pointer that understands "scroll" is sent it (pixels, as a hand
// drag moves the content); elsewhere the patcher scrolls. Shift turns it sideways.
void input_wheel(Window &w, const SDL_MouseWheelEvent &e);
void input_key(Window &w, const SDL_KeyboardEvent &e);
// Text typed (UTF-8): each character to the box with the focus.
void input_text(Window &w, const char *text);
// The topmost box at x, y of the content; null for none.
Box *box_at(Window &w, int x, int y);

// [SECTION] Files dropped on windows (drop.cpp)
// A file dropped on the window from the desktop: on the box under the pointer (drop_file).
void input_drop(Window &w, const char *file);
// A drop event of the desktop (SDL_DROPFILE, SDL_DROPTEXT) for window w (null: none, or a
// modal dialog runs): nothing is dropped on a window that asks. The event's text is freed.
void drop_event(const SDL_Event &e, Window *w);
// From the start of the run to its end, `drop` commands come as drops from the desktop.
void drop_start();
void drop_stop();

// [SECTION] Scrolling (scroll.cpp)
// Positions x, y are of the content: window pixels under the menu bar, before the scroll.
struct Scrolling {
    int content_w = 0, content_h = 0;  // to the boxes' right and bottom edges
    int shown_w = 0, shown_h = 0;      // the part of the content's room that the bars leave
    int limit_x = 0, limit_y = 0;      // the most it scrolls; 0 along a side shown whole
};
// The window's scrolling now; keeps its offsets within their limits.
Scrolling scrolling_of(Window &w);
// Moves the content by dx, dy pixels (positive: what lies right and below comes into view).
void scroll_by(Window &w, double dx, double dy);
// Draws the bars; cr's origin at the content's top left.
void scroll_draw(Window &w, cairo_t *cr);
// A button down on a bar takes its thumb or pages; false when x, y is on no bar.
bool scroll_press(Window &w, int x, int y);
// The pointer moved, or the button went up, while a thumb is held; false when none is.
bool scroll_drag(Window &w, int x, int y);
bool scroll_release(Window &w);
// True when x, y is on a bar.
bool scroll_over(Window &w, int x, int y);

// [SECTION] Keys held through a change of focus (heldkeys.cpp)
// Asks SDL for what it needs to tell them (the server's own events, on X). Before any window.
void heldkeys_start();
// A window gained the focus: the keys held now act on it only once released and pressed again.
void heldkeys_focus();
// One event of the window system, as SDL passes it on (SDL_SYSWMEVENT).
void heldkeys_system_event(const SDL_SysWMmsg *m);
// True for a key down, key up or text of a key held since the focus came: the event does nothing.
bool heldkeys_drop(const SDL_Event &e);

// [SECTION] Standard input (stdinreader.cpp)
// Reads standard input on a thread of its own, so the loop can sleep in SDL_WaitEvent: each
// whole line becomes an SDL event of type `event` (data1: a new std::string, which the
// receiver deletes). It never touches the host; the loop runs the lines. Destroying it wakes
// the thread from its wait and joins it.
class StdinReader {
  public:
    explicit StdinReader(Uint32 event) : event_(event) {}
    StdinReader(const StdinReader &) = delete;
    StdinReader &operator=(const StdinReader &) = delete;
    ~StdinReader();
    // Starts the thread; false when it cannot (nothing is read then).
    bool start();

  private:
    void push(std::string line);
    void run();
    Uint32 event_;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

// [SECTION] The display (display.cpp)
// Opens the display: the one SDL_VIDEODRIVER names, else X11 or Wayland where their display is
// set (SDL would otherwise draw off screen, where no one sees a window and the run would never
// end), and on X11 puts in the host's error handler. False after saying why in one line.
bool display_open();
// Closes what display_open opened, the clipboard's connection with it.
void display_close();
// Gives the window the program's icon (_NET_WM_ICON on X), when the icon can be found: where
// make install puts it, or where the build drew it.
void window_set_icon(SDL_Window *win);
// Where the window itself stands on the screen now, as the window system has it (SDL reports
// what it asked for until the window manager's answer comes). False where that cannot be told.
bool window_screen_position(SDL_Window *win, int *x, int *y);
// Gives the window its title (UTF-8), as window managers show it.
void window_set_title(SDL_Window *win, const std::string &title);
// The system clipboard, once the display is open.
extern const ClipboardStore kSystemClipboard;

// [SECTION] Patcher windows as documents (patcherwindow.cpp)
// The name a window shows for a patcher: its file's name, or "Untitled" before it has one.
std::string patcher_display_name(const Patcher *p);
// File > New: a new empty patcher, current, with its window.
void patcher_window_new();
// File > Open: asks for a patcher file and opens it, current, with its window.
void patcher_window_open();
// File > Save (to its file, or asks for one when it has none) and File > Save As.
void patcher_window_save(Window &w, bool ask);
// The close control, Ctrl+W and File > Close: a patcher with changes not saved asks first
// (Save, Don't Save, Cancel); closing the last window asks as quitting does.
void window_close_asking(Window &w);
// Ctrl+Q: asks about each patcher with changes not saved in turn, then ends the run; Cancel
// keeps it going.
void quit_asking();

// [SECTION] Questions (question.cpp)
// Asks in the window without waiting: `then` gets the index of the button picked (the last
// when cancelled, or when the window goes), from the loop. False when a question or a dialog
// is up already.
bool question_ask(Window &w, std::string text, std::vector<std::string> buttons, std::function<void(int)> then,
                  int preselected = 0);
// choice_dialog's question (files.h), its choices then Cancel; false when none can be shown.
bool question_choose(const std::string &text, const std::vector<std::string> &choices, long preselect,
                     vn_object *asker, ChoiceAnswer answer);
bool question_showing(const Window &w);
void question_draw(Window &w, cairo_t *cr);
// A key or a button press in the question's window.
void question_event(const SDL_Event &e);
// The close control of the question's window: the question is cancelled.
void question_cancel();
// The window is gone: the question is cancelled and forgets it.
void question_window_gone(const Window &w);
// Hands an answered question its answer; the loop calls it between events.
void question_settle();

// [SECTION] Notices (notice.cpp)
// Draws the window's notice in a strip along the bottom of the content.
void notice_draw(Window &w, cairo_t *cr);

// [SECTION] File dialog (dialog.cpp)
// Asks without waiting, in the window of `asker` (else the active one), raised and given the
// keyboard: answer gets the name from the loop (through dialog_settle) once the user takes it,
// and is dropped when cancelled. False when no window is on the screen or a prompt or a
// question is up already.
bool dialog_ask_in_window(bool save, const std::string &suggested, vn_object *asker, DialogAnswer answer);
// Hands the prompt its answer, once given, and cancels one whose window went or was hidden or
// whose object was freed; the loop calls it between events, where no command is on the stack.
void dialog_settle();
// While a prompt is up: drawn over the window that asked, it takes that window's keys and text.
bool dialog_showing(const Window &w);
void dialog_draw(Window &w, cairo_t *cr);
void dialog_event(const SDL_Event &e);
// The close control of the prompt's window: it is cancelled.
void dialog_cancel();
// The window is gone: the prompt is cancelled and forgets it.
void dialog_window_gone(const Window &w);

}  // namespace vorn
