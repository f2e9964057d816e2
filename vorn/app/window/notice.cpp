// notice.cpp: a line along the bottom of a window that says what just failed there (a
// clipboard transfer), in the colours of the host's own dialog, until the next click or key.
#include "vorn/app/window/window.h"

#include "vorn/graphics/graphics.h"

namespace vorn {

void notice_draw(Window &w, cairo_t *cr) {
    int top = w.bar + w.height - kNoticeHeight;
    fill_rect(cr, kLookFrame, 0, top - 1, w.width, kNoticeHeight + 1);
    fill_rect(cr, kLookNoticePanel, 0, top, w.width, kNoticeHeight);
    cairo_save(cr);
    cairo_rectangle(cr, 0, top, w.width, kNoticeHeight);
    cairo_clip(cr);
    draw_text(cr, w.notice, kLookTextSize, 6, top, kNoticeHeight, kLookText);
    cairo_restore(cr);
}

}  // namespace vorn
