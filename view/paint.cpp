// paint.cpp: the view's painting. For now the background alone.
#include "view/grafel.h"

#include "view/geometry.h"

void grafel_paint(grafel *x, vn_object *patcherview) {
    vn_graphics *g = patcherview_get_jgraphics(patcherview);
    if (!g) return;
    grafel_frame f = grafel_frame_of(x, patcherview);
    vn_rgba bg{};
    object_attr_getjrgba(&x->j_box.b_ob, gensym("bgcolor"), &bg);
    if (bg.alpha != 0.0) {
        jgraphics_set_source_jrgba(g, &bg);
        jgraphics_rectangle_fill_fast(g, 0, 0, f.w, f.h);
    }
}
