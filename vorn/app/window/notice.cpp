// notice.cpp: a line along the bottom of a window that says what just failed there (a
// clipboard transfer), in the colours of the host's own dialog, until the next click or key.
#include "vorn/app/window/window.h"

#include "vorn/graphics/graphics.h"

namespace vorn {
namespace {

constexpr double kTextSize = 12;
constexpr int kHeight = 24;
constexpr vn_rgba kPanel{1, 0.93, 0.8, 1};
constexpr vn_rgba kLine{0.5, 0.5, 0.5, 1};
constexpr vn_rgba kText{0, 0, 0, 1};

}  // namespace

void notice_draw(Window &w, cairo_t *cr) {
    int top = w.bar + w.height - kHeight;
    fill_rect(cr, kLine, 0, top - 1, w.width, kHeight + 1);
    fill_rect(cr, kPanel, 0, top, w.width, kHeight);
    cairo_save(cr);
    cairo_rectangle(cr, 0, top, w.width, kHeight);
    cairo_clip(cr);
    draw_text(cr, w.notice, kTextSize, 6, top, kHeight, kText);
    cairo_restore(cr);
}

}  // namespace vorn
