// boxpaint.cpp: painting a box through its "paint" method, the paint context that the box asks
// its patcher view for, and PNG files.
#include "vorn/graphics/records.h"

#include <vector>

namespace vorn {
namespace {

struct PaintFrame {
    vn_object *box, *view;
    vn_graphics *g;
};
// Paints in progress, innermost last: a box may paint while another paints (a box in a box).
std::vector<PaintFrame> g_paints;

}  // namespace

cairo_status_t append_to_string(void *closure, const unsigned char *data, unsigned int length) {
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool box_paint(vn_object *box, vn_object *view, cairo_t *cr, const vn_rect &rect) {
    auto paint = cant_method<vn_paint_fn>(box, gensym("paint"));
    if (!paint) return false;
    cairo_save(cr);
    cairo_translate(cr, rect.x, rect.y);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, rect.width, rect.height);
    cairo_clip(cr);
    vn_graphics *g = graphics_wrap(cr, true);
    if (g) {
        g_paints.push_back({box, view, g});
        paint(box, view);
        g_paints.pop_back();
        graphics_unwrap(g);
    }
    cairo_restore(cr);
    return g != nullptr;
}

vn_object *painting_box() { return g_paints.empty() ? nullptr : g_paints.back().box; }

bool write_png(cairo_surface_t *s, const std::string &file) {
    std::string data;
    cairo_surface_flush(s);
    cairo_status_t st = cairo_surface_write_to_png_stream(s, append_to_string, &data);
    if (st != CAIRO_STATUS_SUCCESS) {
        console_error("could not write \"%s\": %s", file.c_str(), cairo_status_to_string(st));
        return false;
    }
    return write_file_atomic(file, data);
}

}  // namespace vorn

using namespace vorn;

extern "C" VN_EXPORT vn_graphics *patcherview_get_jgraphics(vn_object *pv) {
    for (auto it = g_paints.rbegin(); it != g_paints.rend(); ++it)
        if (it->view == pv) return it->g;
    return nullptr;
}
