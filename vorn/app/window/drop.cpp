// drop.cpp: files dropped on windows from the desktop (SDL's drop event): on the box under
// the pointer, as drop_file takes them. The `drop` command comes the same way: the pointer is
// put over the box, and a drop event is queued for its window.
#include "vorn/app/window/window.h"

#include "vorn/app/drop.h"

namespace vorn {
namespace {

// The pointer in the content of the window (under the menu bar, scrolled), or false when it
// is not over the content.
bool pointer_in(const Window &w, int &x, int &y) {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(w.win, &wx, &wy);
    x = gx - wx;
    y = gy - wy - w.bar;
    if (x < 0 || y < 0 || x >= w.width || y >= w.height) return false;
    x += w.scroll_x;
    y += w.scroll_y;
    return true;
}

void send_drop(Box *on, const std::string &file) {
    Window *w = window_of_patcher(on->patcher);
    if (!w) return drop_file(on, file);  // a patcher without a window: dropped all the same
    const vn_rect r = box_rect_for_view(on, w->view);
    SDL_WarpMouseInWindow(w->win, int(r.x + r.width / 2) - w->scroll_x,
                          int(r.y + r.height / 2) - w->scroll_y + w->bar);
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.windowID = SDL_GetWindowID(w->win);
    e.drop.file = SDL_strdup(file.c_str());
    if (SDL_PushEvent(&e) != 1) SDL_free(e.drop.file);
}

}  // namespace

void input_drop(Window &w, const char *file) {
    window_activate(w);
    int x = 0, y = 0;
    Box *under = pointer_in(w, x, y) ? box_at(w, x, y) : nullptr;
    drop_file(under, file);
}

void drop_event(const SDL_Event &e, Window *w) {
    // A file, on a window where no dialog or question is up; dropped text is nothing here.
    // Either way the event's own copy is freed.
    if (e.type == SDL_DROPFILE && w && !question_showing(*w) && !dialog_showing(*w))
        input_drop(*w, e.drop.file);
    SDL_free(e.drop.file);
}

void drop_start() { drop_set_sender(send_drop); }
void drop_stop() { drop_set_sender(nullptr); }

}  // namespace vorn
