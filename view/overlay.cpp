// overlay.cpp: the tables a view draws under its own (overlay.h).
#include "view/overlay.h"

#include "view/drawstyles.h"
#include "view/geometry.h"
#include "view/paintbars.h"

#include "support/symbols.h"

#include <algorithm>

// Eight colours far from one another and from the default point colour, black.
const vn_rgba kGrafelOverlayColours[GRAFEL_OVERLAYS] = {
    {0.80, 0.25, 0.20, 1}, {0.15, 0.45, 0.75, 1}, {0.25, 0.60, 0.25, 1}, {0.55, 0.30, 0.65, 1},
    {0.90, 0.60, 0.10, 1}, {0.10, 0.65, 0.65, 1}, {0.60, 0.40, 0.20, 1}, {0.45, 0.45, 0.45, 1},
};

namespace {

// Empties slot k and leaves the name in overlay[k] alone. The detach reads d->t_ob, so it comes
// before the release, after which the store may be gone. Setting the slot to null makes a second
// call harmless and lets grafel_overlay_bind fill it again.
void let_go(grafel *x, int k) {
    if (tabledata *d = x->overlaid[k]) {
        object_detach_byptr(self(x), &d->t_ob);
        tabledata_release(d);
    }
    x->overlaid[k] = nullptr;
}

}  // namespace

void grafel_overlay_free(grafel *x) {
    for (int k = 0; k < x->overlaycount; ++k) let_go(x, k);
    x->overlaycount = 0;
}

// Runs on each change of the attribute and again at each paint, so a name whose table does not
// exist yet stays unbound and is tried again at the next paint.
void grafel_overlay_bind(grafel *x) {
    for (int k = 0; k < x->overlaycount; ++k) {
        vn_symbol *name = x->overlay[k];
        // A slot that already holds a store is skipped; without this every paint would retain and
        // attach it once more, while let_go undoes that only once.
        if (x->overlaid[k] || !name || !name->s_thing) continue;
        // A symbol can be bound to an object of another class, so the class is checked before the
        // cast.
        if (object_classname(name->s_thing) != g_words.tabledata) continue;
        auto *d = reinterpret_cast<tabledata *>(name->s_thing);
        tabledata_retain(d);
        object_attach_byptr(self(x), &d->t_ob);
        x->overlaid[k] = d;
    }
}

vn_err grafel_setoverlay(grafel *x, vn_object *, long argc, vn_atom *argv) {
    if (argc < 0 || (argc > 0 && !argv)) return VN_ERR_BAD_ARG;
    if (argc > GRAFEL_OVERLAYS) {
        object_error(self(x), "overlay: %ld tables; a view overlays %d at most", argc, GRAFEL_OVERLAYS);
        return VN_ERR_BAD_ARG;
    }
    // Every atom is checked before anything is let go, so a refused list leaves the present
    // overlay as it was.
    for (long i = 0; i < argc; ++i) {
        if (atom_gettype(argv + i) != VN_ATOM_SYM || !atom_getsym(argv + i)->s_name[0]) {
            object_error(self(x), "overlay: takes table names");
            return VN_ERR_BAD_ARG;
        }
    }
    // Must run while overlaycount still counts the old slots; the loop below overwrites their
    // pointers, and stores not yet let go would stay retained.
    grafel_overlay_free(x);
    for (long i = 0; i < argc; ++i) {
        x->overlay[i] = atom_getsym(argv + i);
        x->overlaid[i] = nullptr;
    }
    x->overlaycount = static_cast<int32_t>(argc);
    grafel_overlay_bind(x);
    jbox_redraw(&x->j_box);
    return VN_ERR_NONE;
}

vn_err grafel_getoverlay(grafel *x, vn_object *, long *argc, vn_atom **argv) {
    if (!argc || !argv) return VN_ERR_BAD_ARG;
    if (x->overlaycount == 0) {
        *argc = 0;
        return VN_ERR_NONE;
    }
    char alloc = 0;
    if (atom_alloc_array(x->overlaycount, argc, argv, &alloc) != VN_ERR_NONE) return VN_ERR_OUT_OF_MEM;
    *argc = x->overlaycount;
    // Gives back the names as they were set, including those without a table yet, so that reading
    // the attribute and setting it again loses nothing.
    for (int k = 0; k < x->overlaycount; ++k) atom_setsym(*argv + k, x->overlay[k]);
    return VN_ERR_NONE;
}

// True for any message from a held store, so the caller knows the sender was an overlay, but only
// s_modified schedules a redraw.
bool grafel_overlay_notify(grafel *x, vn_object *sender, vn_symbol *msg) {
    for (int k = 0; k < x->overlaycount; ++k) {
        if (!x->overlaid[k] || sender != &x->overlaid[k]->t_ob) continue;
        if (msg == module_symbols()->s_modified) commontable_scheduleredraw(&x->t);
        return true;
    }
    return false;
}

void grafel_drawoverlay(grafel *x, vn_graphics *g, const grafel_paintframe &p) {
    if (x->overlaycount == 0) return;
    grafel_overlay_bind(x);
    for (int k = 0; k < x->overlaycount; ++k) {
        const tabledata *d = x->overlaid[k];
        // Besides having nothing to draw, a size of 0 would become a divisor in
        // grafel_paintframe_make.
        if (!d || d->size <= 0 || !d->values) continue;
        // Its own size across the view's width; the view's range, sign, zoom and scroll.
        grafel_frame f = p.f;
        // With the other table's size the elements spread over the same width: in a view 199 wide,
        // 100 elements are 2 units wide each, and 400 are 0.5, which limited() raises to 1.
        f.n = d->size;
        grafel_paintframe q = grafel_paintframe_make(f);
        // grafel_paintframe_make leaves part at its default, the whole box; without this copy a
        // cut layer would be drawn with the wrong size and origin.
        q.part = p.part;
        q = q.limited();
        const int64_t first = grafel_firstvisible(x, f);
        const int64_t last = std::min<int64_t>(grafel_lastvisible(x, f), int64_t{d->size} - 1);
        jgraphics_set_source_jrgba(g, &kGrafelOverlayColours[k]);
        // Starts one element before the first visible one, but not below index 0, so that the line
        // comes in from beyond the left edge.
        viewpaint::drawcolumns_with([](auto &&...a) { paintbars_visible(a...); }, x, g, q,
                                    std::max<int64_t>(0, first - 1), last, d->values, GRAFEL_STYLE_LINES);
    }
}
