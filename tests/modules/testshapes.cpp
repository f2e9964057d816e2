// testshapes.cpp: a UI box class for picture tests only (never shipped): `testshapes` paints
// known shapes through the host's graphics calls, so that the pictures the host takes of a
// box can be checked against a reference. Loaded into vorn with --module.
#include "host/vn.h"

#include <cstddef>

namespace {

struct testshapes {
    vn_box box;
};

vn_class *g_class = nullptr;

// A transparent border of 2 pixels, then: a pale background, an opaque red rectangle, blue
// lines at width 1, a green gradient, a square drawn under a scale of 2, a half-transparent
// black band composited by the host's overlay, and a text on a white layout background.
void testshapes_paint(testshapes *x, vn_object *view) {
    vn_graphics *g = patcherview_get_jgraphics(view);
    vn_rect r;
    if (!g || jbox_get_rect_for_view(&x->box.b_ob, view, &r) != VN_ERR_NONE) return;
    const vn_rgba pale{1, 0.95, 0.7, 1}, red{1, 0, 0, 1}, blue{0, 0, 1, 1}, shade{0, 0, 0, 0.5};
    jgraphics_set_source_jrgba(g, &pale);
    jgraphics_rectangle_fill_fast(g, 2, 2, r.width - 4, r.height - 4);
    jgraphics_set_source_jrgba(g, &red);
    jgraphics_rectangle(g, 6, 6, 20, 12);
    jgraphics_fill(g);
    jgraphics_set_source_jrgba(g, &blue);
    jgraphics_set_line_width(g, 1);
    jgraphics_move_to(g, 30, 6.5);
    jgraphics_line_to(g, r.width - 6, 6.5);
    jgraphics_move_to(g, 30, 10);
    jgraphics_line_to(g, r.width - 6, r.height - 6);
    jgraphics_stroke(g);

    vn_pattern *p = jgraphics_pattern_create_linear(0, 22, 0, 36);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 0, 0.6, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0.6, 0, 0);
    jgraphics_pattern_add_color_for_proportion(p, 0.25);
    jgraphics_set_source(g, p);
    jgraphics_rectangle_fill_fast(g, 6, 22, 20, 14);
    jgraphics_pattern_destroy(p);

    jgraphics_save(g);
    jgraphics_scale(g, 2, 2);
    jgraphics_set_source_jrgba(g, &blue);
    jgraphics_rectangle_fill_fast(g, 15, 12, 3, 3);
    jgraphics_restore(g);

    vn_rgba band;
    jgraphics_jrgba_overlay(&shade, &pale, &band);
    jgraphics_set_source_jrgba(g, &band);
    jgraphics_rectangle_fill_fast(g, 2, r.height - 6, r.width - 4, 4);

    vn_font *f = jfont_create(systemfontname(), 0, 0, 12);
    const vn_rgba white{1, 1, 1, 1}, ink{0, 0, 0, 1};
    vn_textlayout *t = jtextlayout_withbgcolor(g, &white);
    double tw = 0, th = 0;
    jfont_text_measure(f, "Ab", &tw, &th);
    jtextlayout_settextcolor(t, &ink);
    jtextlayout_set(t, "Ab", f, r.width - 6 - tw, 12, tw, th, VN_TEXT_JUSTIFY_LEFT, VN_TEXTLAYOUT_NOWRAP);
    jtextlayout_draw(t, g);
    jtextlayout_destroy(t);
    jfont_destroy(f);
}

void *testshapes_new(vn_symbol *, long argc, vn_atom *argv) {
    auto *x = reinterpret_cast<testshapes *>(object_alloc(g_class));
    if (!x) return nullptr;
    if (jbox_new(&x->box, VN_BOX_NOFRAME | VN_BOX_TRANSPARENT, argc, argv) != VN_ERR_NONE) {
        object_free(&x->box.b_ob);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    intout(&x->box.b_ob);  // a window shows its tab; a picture of the box alone does not
    jbox_ready(&x->box);
    return x;
}

void testshapes_free(vn_object *x) { jbox_free(reinterpret_cast<vn_box *>(x)); }

}  // namespace

extern "C" VN_EXPORT void ext_main(void *) {
    vn_class *c = class_new("testshapes", reinterpret_cast<vn_method>(testshapes_new), testshapes_free,
                            sizeof(testshapes), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
    class_setflags(c, VN_CLASS_FLAG_NEWDICTIONARY);
    jbox_initclass(c, 0);
    class_addmethod(c, reinterpret_cast<vn_method>(testshapes_paint), "paint", VN_ARG_CANT, VN_ARG_END);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 80. 40.");
    class_register(gensym("box"), c);
    g_class = c;
}
