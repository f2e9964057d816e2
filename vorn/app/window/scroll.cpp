// scroll.cpp: a patcher larger than its window scrolls. Its content reaches to the right and
// bottom edges of its boxes' rectangles; along a side the window cannot show whole, the host
// draws a scroll bar at the window's edge, whose thumb can be dragged and whose track pages,
// and the wheel moves the content. Everything the window shows and every pointer position
// it hands on go through the same offsets, so a box beyond the window's edge can be reached.
#include "vorn/app/window/window.h"

#include "vorn/graphics/graphics.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

// The thumb's offset along the track and its length, in pixels.
struct Thumb {
    int at, length;
};

Thumb thumb(int track, int content, int scroll, int limit) {
    int length = std::max(kScrollThumbLeast, (int)((double)track * track / std::max(content, 1)));
    length = std::min(length, track);
    int at = limit > 0 ? (int)std::lround((double)scroll / limit * (track - length)) : 0;
    return {at, length};
}

int clamp_scroll(int v, int limit) { return std::max(0, std::min(v, limit)); }

}  // namespace

Scrolling scrolling_of(Window &w) {
    double right = 0, bottom = 0;
    for (auto &b : w.patcher->boxes) {
        vn_rect r = box_rect_for_view(b.get(), w.view);
        if (std::isfinite(r.x + r.width)) right = std::max(right, r.x + r.width);
        if (std::isfinite(r.y + r.height)) bottom = std::max(bottom, r.y + r.height);
    }
    Scrolling s;
    s.content_w = (int)std::min(std::ceil(right), 1e9), s.content_h = (int)std::min(std::ceil(bottom), 1e9);
    // A bar along one side takes room from the other, which may then need its own.
    s.shown_w = w.width, s.shown_h = w.height;
    bool across = false, down = false;
    for (int i = 0; i < 2; ++i) {
        across = s.content_w > s.shown_w, down = s.content_h > s.shown_h;
        s.shown_w = w.width - (down ? kScrollBarWidth : 0);
        s.shown_h = w.height - (across ? kScrollBarWidth : 0);
    }
    across = s.content_w > s.shown_w, down = s.content_h > s.shown_h;
    s.limit_x = across ? s.content_w - s.shown_w : 0;
    s.limit_y = down ? s.content_h - s.shown_h : 0;
    w.scroll_x = clamp_scroll(w.scroll_x, s.limit_x);
    w.scroll_y = clamp_scroll(w.scroll_y, s.limit_y);
    return s;
}

void scroll_by(Window &w, double dx, double dy) {
    Scrolling s = scrolling_of(w);
    int x = clamp_scroll(w.scroll_x + (int)std::lround(std::clamp(dx, -1e9, 1e9)), s.limit_x);
    int y = clamp_scroll(w.scroll_y + (int)std::lround(std::clamp(dy, -1e9, 1e9)), s.limit_y);
    if (x != w.scroll_x || y != w.scroll_y) w.scroll_x = x, w.scroll_y = y, w.dirty = true;
}

void scroll_draw(Window &w, cairo_t *cr) {
    Scrolling s = scrolling_of(w);
    if (s.limit_x > 0) {
        Thumb t = thumb(s.shown_w, s.content_w, w.scroll_x, s.limit_x);
        fill_rect(cr, kLookPanel, 0, s.shown_h, s.shown_w, kScrollBarWidth);
        fill_rect(cr, kLookBarLine, 0, s.shown_h, s.shown_w, 1);
        fill_rect(cr, kLookThumb, t.at + 1, s.shown_h + 2, t.length - 2, kScrollBarWidth - 4);
    }
    if (s.limit_y > 0) {
        Thumb t = thumb(s.shown_h, s.content_h, w.scroll_y, s.limit_y);
        fill_rect(cr, kLookPanel, s.shown_w, 0, kScrollBarWidth, s.shown_h);
        fill_rect(cr, kLookBarLine, s.shown_w, 0, 1, s.shown_h);
        fill_rect(cr, kLookThumb, s.shown_w + 2, t.at + 1, kScrollBarWidth - 4, t.length - 2);
    }
    if (s.limit_x > 0 && s.limit_y > 0) fill_rect(cr, kLookPanel, s.shown_w, s.shown_h, kScrollBarWidth, kScrollBarWidth);
}

bool scroll_press(Window &w, int x, int y) {
    Scrolling s = scrolling_of(w);
    if (x >= s.shown_w && y >= s.shown_h) return x < w.width && y < w.height;  // the corner
    auto press = [&](int along, int track, int content, int &scroll, int limit, int page, int axis) {
        Thumb t = thumb(track, content, scroll, limit);
        if (along >= t.at && along < t.at + t.length) {
            w.held_bar = axis, w.held_from = along, w.held_scroll = scroll;
        } else {
            scroll = clamp_scroll(scroll + (along < t.at ? -page : page), limit);
        }
        w.dirty = true;
        return true;
    };
    if (s.limit_y > 0 && x >= s.shown_w && x < w.width && y >= 0 && y < s.shown_h)
        return press(y, s.shown_h, s.content_h, w.scroll_y, s.limit_y, s.shown_h, 1);
    if (s.limit_x > 0 && y >= s.shown_h && y < w.height && x >= 0 && x < s.shown_w)
        return press(x, s.shown_w, s.content_w, w.scroll_x, s.limit_x, s.shown_w, 0);
    return false;
}

bool scroll_drag(Window &w, int x, int y) {
    if (w.held_bar < 0) return false;
    Scrolling s = scrolling_of(w);
    bool down = w.held_bar == 1;
    int track = down ? s.shown_h : s.shown_w, limit = down ? s.limit_y : s.limit_x;
    Thumb t = thumb(track, down ? s.content_h : s.content_w, 0, limit);
    int room = track - t.length;
    int moved = (down ? y : x) - w.held_from;
    int to = room > 0 ? clamp_scroll(w.held_scroll + (int)std::lround((double)moved * limit / room), limit) : 0;
    (down ? w.scroll_y : w.scroll_x) = to;
    w.dirty = true;
    return true;
}

bool scroll_release(Window &w) {
    if (w.held_bar < 0) return false;
    w.held_bar = -1;
    return true;
}

bool scroll_over(Window &w, int x, int y) {
    Scrolling s = scrolling_of(w);
    return (x >= s.shown_w || y >= s.shown_h) && x < w.width && y < w.height && x >= 0 && y >= 0;
}

}  // namespace vorn
