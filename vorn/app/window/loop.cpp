// loop.cpp: the front-end loop of vorn --window: events, then due clocks and deferred calls on
// real time, then the painting of what asked for a redraw, then the present, then sleep until
// the next event or clock. It only turns events into host calls and the host's pictures into
// textures; what a window shows is decided by the host and the modules. The pointer and keys
// are input.cpp, standard input stdinreader.cpp, the display display.cpp, where windows open
// placement.cpp, their pixels windowpaint.cpp.
//
// Index of this file:
// [SECTION] State
// [SECTION] Standard input lines
// [SECTION] Windows following their views (where they open: placement.cpp)
// [SECTION] Painting
// [SECTION] Events
// [SECTION] The loop
// [SECTION] What the other parts ask of the loop
// [SECTION] The run
#include "vorn/app/window/frontend.h"
#include "vorn/app/window/window.h"

#include "vorn/app/options.h"

#include "vorn/patcher/patcherfile.h"
#include "vorn/patcher/patcherpicture.h"
#include "vorn/runtime/runtime.h"
#include "vorn/runtime/hostguards.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace vorn {
namespace {

// [SECTION] State

std::vector<std::unique_ptr<Window>> g_windows;
Window *g_active = nullptr;        // the window that has the keyboard
Uint32 g_line_event = (Uint32)-1;  // a line read from standard input (data1: std::string *)
std::deque<std::string> g_lines;   // lines waiting for the outermost loop
Script *g_stdin = nullptr;         // runs the lines of standard input
long g_stdin_lineno = 0;
int g_depth = 0;                   // loops running: a script's wait runs one inside
bool g_quit = false;
uint64_t g_serial = 0;             // redraw_serial() when the windows last looked
constexpr double kForever = std::numeric_limits<double>::infinity();
constexpr double kPlacingWait = 20;  // ms between looks at a window being placed

bool view_alive(Patcher *p, vn_object *view) {
    for (Patcher *q : patchers_open())
        if (q == p) return patcher_firstview(q) == view;
    return false;
}

Window *window_of_id(Uint32 id) {
    for (auto &w : g_windows)
        if (SDL_GetWindowID(w->win) == id) return window_alive(*w) ? w.get() : nullptr;
    return nullptr;
}

void all_dirty() {
    for (auto &w : g_windows) w->dirty = true;
}

// [SECTION] Standard input lines

void run_lines() {
    while (!g_lines.empty() && !g_quit) {
        std::string line = std::move(g_lines.front());
        g_lines.pop_front();
        g_stdin->run_line(line, ++g_stdin_lineno);
        std::fflush(stdout);
        if (g_stdin->quit) g_quit = true;
        all_dirty();  // a command may change anything a window shows
    }
}

// [SECTION] Windows following their views (where they open: placement.cpp)

void window_destroy(Window &w) {
    if (g_active == &w) g_active = nullptr;
    mem_give_bytes(w.held);
    w.held = 0;
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.win) SDL_DestroyWindow(w.win);
    w.texture = nullptr, w.renderer = nullptr, w.win = nullptr;
}

void apply_constraint(Window &w) {
    const Patcher *p = w.patcher;
    SDL_SetWindowMinimumSize(w.win, std::max(1, (int)p->minw), std::max(1, (int)p->minh) + w.bar);
    if (p->maxw > 0 && p->maxh > 0)
        SDL_SetWindowMaximumSize(w.win, (int)p->maxw, (int)p->maxh + w.bar);
}

// A patcher window is titled by its file, an editor by what its owner calls it; changes not
// saved show, as desktop editors show them.
std::string window_title(const Window &w) {
    std::string t = w.patcher->by_code ? view_title(w.view) : patcher_display_name(w.patcher);
    return patcher_changed(w.patcher) ? t + " \u2022" : t;
}

bool window_create(Patcher *p, vn_object *view) {
    auto w = std::make_unique<Window>();
    w->patcher = p;
    w->view = view;
    w->bar = kMenuBarHeight;
    vn_rect r{};
    patcherview_get_rect(view, &r);
    {
        // Set again as the user would: the host keeps the constraint on the size it opens at.
        ActingScope acting(view);
        view_set_rect(view, window_placement(p, r));
    }
    patcher_picture_size(p, view, &w->width, &w->height);
    w->title = window_title(*w);
    if (!hold_framebuffer(*w)) return false;
    patcherview_get_rect(view, &r);
    w->shown = view_visible(view);
    w->x = w->asked_x = (int)r.x, w->y = w->asked_y = (int)r.y;
    Uint32 flags = SDL_WINDOW_RESIZABLE | (w->shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    w->win = SDL_CreateWindow(w->title.c_str(), w->x, w->y, w->width, w->height + w->bar, flags);
    if (w->win) {
        window_set_title(w->win, w->title);
        window_set_icon(w->win);
        w->renderer = SDL_CreateRenderer(w->win, -1, 0);
    }
    if (!w->win || !w->renderer) {
        console_error("cannot open a window for \"%s\": %s", w->title.c_str(), SDL_GetError());
        window_destroy(*w);
        return false;
    }
    apply_constraint(*w);
    g_windows.push_back(std::move(w));
    placement_opened(*g_windows.back());
    if (!g_active) g_active = g_windows.back().get();
    return true;
}

// What the host changed since the last frame (a script resized the window, the owner gave it
// a title or commands) shows on screen.
void window_follow(Window &w) {
    int width, height;
    patcher_picture_size(w.patcher, w.view, &width, &height);
    if (width != w.width || height != w.height) {
        w.width = width, w.height = height;
        hold_framebuffer(w);
        SDL_SetWindowSize(w.win, w.width, w.height + w.bar);
        w.dirty = true;
    }
    vn_rect r{};
    patcherview_get_rect(w.view, &r);
    if ((int)r.x != w.x || (int)r.y != w.y) {
        w.x = w.asked_x = (int)r.x, w.y = w.asked_y = (int)r.y;
        placement_move(w, w.x, w.y);
    }
    std::string title = window_title(w);
    if (title != w.title) {
        w.title = title;
        window_set_title(w.win, title);
    }
    bool shown = view_visible(w.view);
    if (shown != w.shown) {
        w.shown = shown;
        if (shown) SDL_ShowWindow(w.win), SDL_RaiseWindow(w.win);
        else SDL_HideWindow(w.win);
        w.dirty = true;
    }
}

// Closing the current patcher's window leaves the newest patcher a script opened current;
// when none is left the run ends.
void keep_current() {
    if (patcher_current()) return;
    Patcher *next = nullptr;
    for (Patcher *p : patchers_open())
        if (!p->by_code) next = p;
    patcher_set_current(next);
    if (!next) g_quit = true;
}

void windows_sync() {
    keep_current();
    for (size_t i = 0; i < g_windows.size();) {
        if (window_alive(*g_windows[i])) {
            ++i;
            continue;
        }
        dialog_window_gone(*g_windows[i]);
        question_window_gone(*g_windows[i]);
        placement_forget(*g_windows[i]);
        window_destroy(*g_windows[i]);
        g_windows.erase(g_windows.begin() + (long)i);
    }
    for (Patcher *p : patchers_open()) {
        vn_object *view = patcher_firstview(p);
        if (!view || (p->windowless && p->boxes.empty())) continue;
        p->windowless = false;
        bool have = std::any_of(g_windows.begin(), g_windows.end(),
                                [&](const std::unique_ptr<Window> &w) { return w->view == view; });
        if (!have && !window_create(p, view)) patcher_free(p);  // a window it cannot have
    }
    for (auto &w : g_windows) window_follow(*w), placement_check(*w);
    if (uint64_t s = redraw_serial(); s != g_serial) {
        g_serial = s;
        for (auto &w : g_windows)
            for (auto &b : w->patcher->boxes)
                if (box_take_unpainted(b->inner)) w->dirty = true;
    }
}

// The current patcher was made by close and waits for its first box (standard input may put
// one in it): the run goes on without a window.
bool awaiting_box() {
    Patcher *p = patcher_current();
    return p && p->windowless && p->boxes.empty();
}

// [SECTION] Painting

void paint_all() {
    for (auto &w : g_windows)
        if (w->dirty && w->shown) window_paint(*w);
}

// [SECTION] Events

void on_window_event(Window &w, const SDL_WindowEvent &e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED: w.dirty = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: g_active = &w; break;
        case SDL_WINDOWEVENT_LEAVE: input_leave(w); break;
        case SDL_WINDOWEVENT_CLOSE: window_close_asking(w); break;
        case SDL_WINDOWEVENT_MOVED: {
            if (placement_framed(w, e.data1, e.data2)) break;
            vn_rect r{};
            patcherview_get_rect(w.view, &r);
            if ((int)r.x == e.data1 && (int)r.y == e.data2) break;
            w.x = e.data1, w.y = e.data2;
            r.x = e.data1, r.y = e.data2;
            ActingScope acting(w.view);
            view_set_rect(w.view, r);
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // The host keeps the patcher's constraint; a size outside it goes back.
            int width = e.data1, height = e.data2 - w.bar;
            if (width != w.width || height != w.height) {
                vn_rect r{};
                patcherview_get_rect(w.view, &r);
                r.width = width, r.height = std::max(height, 1);
                ActingScope acting(w.view);
                view_set_rect(w.view, r);
                if (!window_alive(w)) break;
                patcher_picture_size(w.patcher, w.view, &w.width, &w.height);
                hold_framebuffer(w);
                if (w.width != width || w.height != height) SDL_SetWindowSize(w.win, w.width, w.height + w.bar);
            }
            w.dirty = true;
            break;
        }
        default: break;
    }
}

void handle(const SDL_Event &e) {
    if (e.type == g_line_event) {
        auto *line = static_cast<std::string *>(e.user.data1);
        g_lines.push_back(std::move(*line));
        delete line;
        return;
    }
    if (e.type == SDL_QUIT) {
        g_quit = true;
        return;
    }
    if (e.type == SDL_SYSWMEVENT) return heldkeys_system_event(e.syswm.msg);
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) heldkeys_focus();
    if (heldkeys_drop(e)) return;
    if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT)
        return drop_event(e, window_of_id(e.drop.windowID));
    Uint32 id = 0;
    switch (e.type) {
        case SDL_WINDOWEVENT: id = e.window.windowID; break;
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: id = e.button.windowID; break;
        case SDL_MOUSEMOTION: id = e.motion.windowID; break;
        case SDL_MOUSEWHEEL: id = e.wheel.windowID; break;
        case SDL_KEYDOWN: id = e.key.windowID; break;
        case SDL_TEXTINPUT: id = e.text.windowID; break;
        default: return;
    }
    Window *w = window_of_id(id);
    if (!w) return;
    // A prompt takes the keys of its own window, which still moves and resizes; other windows
    // go on. Closing the prompt's window cancels it. A question takes the keys and the clicks
    // of its window in the same way.
    bool question = question_showing(*w);
    if (question || dialog_showing(*w)) {
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE && !question) return dialog_cancel();
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return question_cancel();
            return on_window_event(*w, e.window);
        }
        if (question) question_event(e);
        else if (e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT) dialog_event(e);
        all_dirty();
        return;
    }
    switch (e.type) {
        case SDL_WINDOWEVENT: on_window_event(*w, e.window); break;
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: input_button(*w, e.button); break;
        case SDL_MOUSEMOTION: input_motion(*w, e.motion); break;
        case SDL_MOUSEWHEEL: input_wheel(*w, e.wheel); break;
        case SDL_KEYDOWN: input_key(*w, e.key); break;
        case SDL_TEXTINPUT: input_text(*w, e.text.text); break;
        default: break;
    }
}

// [SECTION] The loop

// Frames until `until` (SDL ticks; infinity for the whole run) or the end of the run.
void frames(double until) {
    ++g_depth;
    for (;;) {
        windows_sync();
        if (g_quit) break;
        if (g_depth == 1 && g_windows.empty() && !awaiting_box()) break;
        paint_all();
        double left = until - (double)SDL_GetTicks64();
        if (left <= 0) break;
        double wait = std::min({left, next_due(), placement_pending() ? kPlacingWait : kForever});
        SDL_Event e;
        int got = std::isinf(wait) ? SDL_WaitEvent(&e)
                                   : SDL_WaitEventTimeout(&e, (int)std::min(std::ceil(wait), 3.6e6));
        if (got) {
            handle(e);
            while (SDL_PollEvent(&e)) handle(e);
        }
        dialog_settle();
        question_settle();
        advance(0);
        if (g_depth == 1) run_lines();
    }
    --g_depth;
}

void wait_ms(double ms) { frames((double)SDL_GetTicks64() + ms); }

void teardown() {
    for (auto &w : g_windows) window_destroy(*w);
    g_windows.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (e.type == g_line_event) delete static_cast<std::string *>(e.user.data1);
}

}  // namespace

// [SECTION] What the other parts ask of the loop

bool window_alive(const Window &w) { return view_alive(w.patcher, w.view); }

void window_activate(Window &w) { g_active = &w; }

Window *window_active() {
    if (g_active && window_alive(*g_active)) return g_active;
    return g_windows.empty() ? nullptr : g_windows.front().get();
}


void window_command(Window &w, const char *command) {
    if (!window_alive(w)) return;
    vn_object *view = w.view;
    view_command_run(view, gensym(command));
    all_dirty();
}

std::vector<Window *> windows_open() {
    std::vector<Window *> out;
    for (auto &w : g_windows)
        if (window_alive(*w)) out.push_back(w.get());
    return out;
}

Window *window_of_object(vn_object *x) {
    for (auto &w : g_windows) {
        if (!window_alive(*w)) continue;
        if (w->view == x || view_command_owner(w->view) == x) return w.get();
        for (auto &b : w->patcher->boxes)
            if (b->inner == x || b->wrapper == x) return w.get();
    }
    return nullptr;
}

void window_raise(Window &w) {
    if (!w.win) return;
    SDL_RaiseWindow(w.win);
    g_active = &w;
}

Window *window_of_patcher(const Patcher *p) {
    for (auto &w : g_windows)
        if (w->patcher == p && window_alive(*w)) return w.get();
    return nullptr;
}

void windows_quit() { g_quit = true; }

void window_close(Window &w) {
    if (!window_alive(w)) return;
    w.hover = w.grab = nullptr;
    ActingScope acting(w.view);
    patcher_free(w.patcher);
    // The user closed the last window: the run ends, even with a patcher waiting for a box.
    if (std::none_of(g_windows.begin(), g_windows.end(), [](const std::unique_ptr<Window> &o) { return window_alive(*o); }))
        g_quit = true;
}

// [SECTION] The run

int windows_run(Script &run, std::FILE *script, const std::string &patcher_file) {
    // The software renderer into the window's own framebuffer (shared memory on X11) draws
    // the same on every machine and needs no GPU: the pixels are the host's already, and a
    // GL framebuffer would only copy them again (on a server without a GPU, with threads that
    // render in software). SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION choose others.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Closing the last window asks first when work would be lost: the host decides when the
    // run ends. SDL_QUIT then comes only from a signal (Ctrl+C in the terminal).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The click that makes a window active reaches the box under it too (a pencil click draws),
    // as in desktop programs; SDL would drop a click that comes with the focus.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The class desktops match windows to the program's desktop entry by (WM_CLASS on X).
    SDL_SetHint(SDL_HINT_APP_NAME, "vorn");
    if (!display_open()) return 2;
    g_line_event = SDL_RegisterEvents(1);
    heldkeys_start();
    set_realtime(true);
    clipboard_use(&kSystemClipboard);
    dialog_set_later_asker(dialog_ask_in_window);
    choice_set_later_asker(question_choose);
    drop_start();
    SDL_StartTextInput();

    Script in;
    in.folder = current_folder();
    in.echo = run.echo;
    in.wait = wait_ms;
    g_stdin = &in;
    run.wait = wait_ms;
    // Standard input is the script when none is given; its lines run between frames all the same.
    auto reader = std::make_unique<StdinReader>(g_line_event);
    if (!reader->start()) std::fprintf(stderr, "vorn: --window: cannot read standard input\n");

    if (!patcher_file.empty()) {
        Patcher *empty = patcher_current();
        if (Patcher *p = patcher_open(patcher_file, patcher_file)) {
            patcher_set_current(p);
            patcher_free(empty);
        } else {
            run.errors++;
        }
    } else if (script) {
        ++g_depth;  // the script's own lines first; standard input waits for them
        run.run_stream(script);
        --g_depth;
        if (run.quit) g_quit = true;
    }
    run_deferred();
    if (!g_quit) frames(kForever);

    // In reverse order of setup; the reader is woken from its wait on standard input and joined.
    reader.reset();
    teardown();
    SDL_StopTextInput();
    drop_stop();
    choice_set_later_asker(nullptr);
    dialog_set_later_asker(nullptr);
    clipboard_use(nullptr);
    set_realtime(false);
    g_stdin = nullptr;
    display_close();
    return run.errors + in.errors > 0 ? 1 : 0;
}

}  // namespace vorn
