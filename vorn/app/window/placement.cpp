// placement.cpp: where windows open. A window opens where its view asks, unless it would stand
// over what opened it: an editor over the box that opened it goes to the right of the box's
// patcher window when it fits on the screen, else below it, else cascaded 24 pixels from it
// (and then beside the box, never over it); any other window asked exactly where another
// stands (two patchers at the default place) cascades from the last window opened. Always
// inside its size constraint, and on the screen. Positions are of the window itself, not of
// the frame a window manager puts around it.
#include "vorn/app/window/window.h"

#include <algorithm>
#include <cstdlib>

namespace vorn {
namespace {

constexpr int kCascade = 24;    // each cascaded window this far right and down from the last
constexpr int kBesideGap = 8;   // between an editor and the frame of the window beside it
constexpr int kPlacingLooks = 40;  // looks at a window just placed, one a frame (20 ms apart)

Window *g_last_opened = nullptr;

struct Frame {
    int top = 0, left = 0, bottom = 0, right = 0;  // the window manager's frame; 0 without one
};

Frame frame_of(const Window &w) {
    Frame f;
    if (SDL_GetWindowBordersSize(w.win, &f.top, &f.left, &f.bottom, &f.right) != 0) f = Frame{};
    return f;
}

struct Area {
    double x, y, w, h;
    bool meets(const Area &o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    bool inside(const SDL_Rect &s) const { return x >= s.x && y >= s.y && x + w <= s.x + s.w && y + h <= s.y + s.h; }
};

// The window `from` as it stands on the screen, its frame included.
Area framed_area(const Window &from, const Frame &f) {
    return {double(from.x - f.left), double(from.y - f.top), double(from.width + f.left + f.right),
            double(from.height + from.bar + f.top + f.bottom)};
}

// The box as it shows in its window, under the bar and the scroll.
Area box_area(const Window &from, const Box *maker) {
    return {from.x + maker->rect.x - from.scroll_x, from.y + from.bar + maker->rect.y - from.scroll_y,
            maker->rect.width, maker->rect.height};
}

// An editor for a box of `from`: right of it, else below it, else cascaded from it and moved
// off the box. `r` is the editor's content rectangle; its window adds the bar and, on the
// screen, the same frame as `from`.
vn_rect beside(const Window &from, const Box *maker, vn_rect r, const SDL_Rect *screen) {
    const Frame f = frame_of(from);
    const double ew = r.width + f.left + f.right, eh = r.height + kMenuBarHeight + f.top + f.bottom;
    auto area_at = [&](double x, double y) { return Area{x - f.left, y - f.top, ew, eh}; };
    auto fits = [&](double x, double y) { return !screen || area_at(x, y).inside(*screen); };
    const Area pw = framed_area(from, f);
    const double right_x = pw.x + pw.w + kBesideGap + f.left, below_y = pw.y + pw.h + kBesideGap + f.top;
    if (fits(right_x, from.y)) return r.x = right_x, r.y = from.y, r;
    if (fits(from.x, below_y)) return r.x = from.x, r.y = below_y, r;
    r.x = from.x + kCascade, r.y = from.y + kCascade;
    const Area box = box_area(from, maker);
    if (!area_at(r.x, r.y).meets(box)) return r;
    const double beside_x[] = {box.x + box.w + kBesideGap + f.left, box.x - kBesideGap - ew + f.left};
    const double beside_y[] = {box.y + box.h + kBesideGap + f.top, box.y - kBesideGap - eh + f.top};
    for (double x : beside_x)
        if (fits(x, r.y)) return r.x = x, r;
    for (double y : beside_y)
        if (fits(r.x, y)) return r.y = y, r;
    return r;  // no room anywhere on this screen: cascaded over it, as the screen allows
}

// Window managers read a position asked for in their own ways: openbox puts its frame there,
// icewm the window itself, and either frames a new window where it asked to stand. So the
// host looks where the window landed and, when it is off by the frame, asks again by that
// much, until the window stands where it asked. Any other place is the user's doing.
bool off_by_frame(const Frame &f, int dx, int dy) {
    return (f.left || f.top) && ((dx == f.left && dy == f.top) || (dx == -f.left && dy == -f.top));
}

}  // namespace

vn_rect window_placement(Patcher *p, vn_rect r) {
    SDL_Rect bounds;
    const SDL_Rect *screen = SDL_GetDisplayUsableBounds(0, &bounds) == 0 ? &bounds : nullptr;
    const std::vector<Window *> open = windows_open();
    Box *maker = p->maker.empty() ? nullptr : box_find(p->maker);
    Window *from = maker ? window_of_patcher(maker->patcher) : nullptr;
    const Area asked{r.x, r.y, r.width, r.height + kMenuBarHeight};
    if (from && asked.meets(box_area(*from, maker))) {
        r = beside(*from, maker, r, screen);
    } else {
        auto taken = [&](double x, double y) {
            return std::any_of(open.begin(), open.end(), [&](const Window *o) {
                return (o->x == (int)x && o->y == (int)y) || (o->asked_x == (int)x && o->asked_y == (int)y);
            });
        };
        if (!from && g_last_opened && window_alive(*g_last_opened)) from = g_last_opened;
        if (from && taken(r.x, r.y)) {
            r.x = from->x, r.y = from->y;
            for (int i = 0; i < 64 && taken(r.x, r.y); ++i) r.x += kCascade, r.y += kCascade;
        }
    }
    if (screen) {
        const SDL_Rect &s = *screen;
        r.x = std::max((double)s.x, std::min(r.x, (double)(s.x + s.w) - std::min(r.width, (double)s.w)));
        r.y = std::max((double)s.y, std::min(r.y, (double)(s.y + s.h) - std::min(r.height + kMenuBarHeight, (double)s.h)));
    }
    return r;
}

void placement_opened(Window &w) {
    g_last_opened = &w;
    w.placing = kPlacingLooks;
    w.sent_x = w.asked_x, w.sent_y = w.asked_y;
}

void placement_forget(const Window &w) {
    if (g_last_opened == &w) g_last_opened = nullptr;
}

void placement_move(Window &w, int x, int y) {
    w.placing = kPlacingLooks;
    w.sent_x = x, w.sent_y = y;
    SDL_SetWindowPosition(w.win, x, y);
}

void placement_check(Window &w) {
    if (w.placing <= 0) return;
    --w.placing;
    int x = 0, y = 0;
    if (!window_screen_position(w.win, &x, &y)) return void(w.placing = 0);
    const Frame f = frame_of(w);
    const int dx = x - w.asked_x, dy = y - w.asked_y;
    if (dx == 0 && dy == 0 && (f.left || f.top)) w.placing = 0;  // framed, and where it asked
    if (!off_by_frame(f, dx, dy)) return;
    w.sent_x -= dx, w.sent_y -= dy;
    SDL_SetWindowPosition(w.win, w.sent_x, w.sent_y);
}

bool placement_pending() {
    const std::vector<Window *> open = windows_open();
    return std::any_of(open.begin(), open.end(), [](const Window *w) { return w->placing > 0; });
}

bool placement_framed(Window &w, int x, int y) {
    if (w.placing <= 0) return false;
    const int dx = x - w.asked_x, dy = y - w.asked_y;
    if ((dx == 0 && dy == 0) || off_by_frame(frame_of(w), dx, dy)) return true;
    w.placing = 0;  // the user took it elsewhere
    return false;
}

}  // namespace vorn
