// mouse.cpp: the view's tools, pointer events, keys and the position hint. Every handler
// writes straight into the shared store, so every box and view on the table follows.
//
// Index of this file:
// [SECTION] pointer positions, cursors and writes
// [SECTION] the hint
// [SECTION] tools and keys
// [SECTION] pointer events
#include "view/grafel.h"

#include "view/geometry.h"
#include "view/history.h"
#include "view/line.h"
#include "view/operations.h"

#include "support/symbols.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

// [SECTION] pointer positions, cursors and writes

namespace {

// The bit of the host's modifier mask that draws a line with the pencil, moves the nearer
// end of a selection and slows the hand.
constexpr long kModifier = VN_MOD_SHIFT;

bool draws(const grafel *x) { return x->tool == GRAFEL_TOOL_PENCIL || x->tool == GRAFEL_TOOL_LINE; }

// A pointer position read through the view's transform, with the frame it was read in.
struct pointer {
    grafel_frame f;
    double x, y;  // view coordinates
    int32_t index() const { return grafel_x_to_index(f, x); }
    int32_t value() const { return grafel_y_to_value(f, y); }
};

pointer convert(grafel *x, vn_object *pv, vn_point pt) {
    pointer p{grafel_frame_of(x, pv), pt.x, pt.y};
    grafel_pointer_to_view(x, p.f, &p.x, &p.y);
    return p;
}

void setcursor_code(grafel *x, vn_object *pv, long code) {
    jmouse_setcursor(pv, self(x), code);
    jbox_set_hinttrack(self(x), 0);
}

// The cursor of the tool under the pointer; the hint shows only for the drawing tools.
void setcursor(grafel *x, vn_object *pv) {
    x->hintvisible = 0;
    if (!x->hover) {
        setcursor_code(x, pv, VN_CURSOR_ARROW);
        return;
    }
    switch (x->tool) {
    case GRAFEL_TOOL_PENCIL:
    case GRAFEL_TOOL_LINE:
        setcursor_code(x, pv, VN_CURSOR_CROSSHAIR);
        x->hintvisible = static_cast<uint8_t>(x->autohint);
        break;
    case GRAFEL_TOOL_SELECT: setcursor_code(x, pv, VN_CURSOR_IBEAM); break;
    case GRAFEL_TOOL_HAND: setcursor_code(x, pv, VN_CURSOR_POINTINGHAND); break;
    default: break;
    }
}

// The pencil's single value, kept in the stroke's step; a read-only view writes nothing.
void setpoint(grafel *x, int32_t i, int32_t v) {
    if (x->readonly) return;
    grafel_history_edit(x, grafel_edit::stroke, i, 1,
                        [&](const int32_t *) { commontable_setpoint(&x->t, i, grafel_snapvalue(x, v, true), true); });
}

// A straight run of values from the anchor to the pointer's index i and value v, walked from
// the higher end value down; the step is the difference over the inclusive count.
void drawline(grafel *x, int32_t i, int32_t v) {
    if (x->readonly) return;
    tabledata *d = x->t.store;
    int64_t n = d->size;
    int64_t a = x->lastindex;
    int64_t ac = a < 0 ? 0 : (a >= n ? n - 1 : a);
    double old = d->values[ac];
    double dist = static_cast<double>(std::llabs(int64_t{i} - a) + 1);
    double step = std::abs(static_cast<double>(v) - old) / dist;
    // Where the walk starts, how many indexes it covers, which way, from which value.
    struct walk {
        int64_t first, count;
        int dir;
        double start;
    };
    walk w = i < a && v > old ? walk{i, a - i, 1, double(v)}  // stops before the anchor
             : i < a          ? walk{a, a - i + 1, -1, old}
             : v >= old       ? walk{i, i - a + 1, -1, double(v)}
                              : walk{a, i - a + 1, 1, old};
    int64_t lo = w.dir > 0 ? w.first : w.first - (w.count - 1);
    grafel_history_edit(x, grafel_edit::stroke, lo, w.count, [&](const int32_t *) {
        grafel_walk(d->values, n, w.first, w.count, w.dir, w.start, step);
        // On a grid of values, every value of the line lands on it.
        if (x->snap > 0) {
            const int64_t from = std::max<int64_t>(lo, 0), to = std::min<int64_t>(lo + w.count, n);
            for (int64_t k = from; k < to; ++k) d->values[k] = grafel_snapvalue(x, d->values[k], true);
        }
        x->t.edited = 1;
        tabledata_notify_range(d, lo, lo + w.count);
    });
}

// The pointer as the last pointer event gave it, in the box's pixels.
void keep_pointer(grafel *x, vn_point pt) {
    x->pointerx = pt.x;
    x->pointery = pt.y;
}

// A zoom key zooms about the pointer while it is over the view, else from the left edge.
void zoom_key(grafel *x, vn_object *pv, vn_symbol *sel) {
    const grafel_frame f = grafel_frame_of(x, pv);
    const double px = x->pointerx, py = x->pointery;
    if (x->hover && px >= 0 && px < f.w && py >= 0 && py < f.h)
        grafel_zoom_about(x, sel, f, px, py);
    else
        grafel_zoom(x, sel, 0, nullptr);
}

const char *const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

}  // namespace

// [SECTION] the hint

void grafel_hint(grafel *x, int32_t index, int32_t value) {
    const tabledata *d = x->t.store;
    if (!d->notename) {
        std::snprintf(x->hinttext, sizeof x->hinttext, "X:%ld Y:%ld", static_cast<long>(index),
                      static_cast<long>(value));
        return;
    }
    char note[8];
    if (value < 0) {
        std::snprintf(note, sizeof note, "-");
    } else if (value > 127) {
        std::snprintf(note, sizeof note, "+");
    } else {
        int k = value / 12;
        const char *name = kNoteNames[value % 12];
        if (k >= 2)
            std::snprintf(note, sizeof note, "%s%c", name, '0' + (k - 2));
        else
            std::snprintf(note, sizeof note, "%s-%c", name, '0' + (2 - k));
    }
    std::snprintf(x->hinttext, sizeof x->hinttext, "X:%ld Y:%s", static_cast<long>(index), note);
}

// [SECTION] tools and keys

void grafel_tool(grafel *x, vn_symbol *sel, long, vn_atom *) {
    int32_t tool = x->tool;
    if (sel == g_words.penciltool)
        tool = GRAFEL_TOOL_PENCIL;
    else if (sel == g_words.selecttool)
        tool = GRAFEL_TOOL_SELECT;
    else if (sel == g_words.linetool)
        tool = GRAFEL_TOOL_LINE;
    else if (sel == g_words.handtool)
        tool = GRAFEL_TOOL_HAND;
    bool changed = tool != x->tool;
    x->tool = tool;
    jbox_set_hinttrack(self(x), 0);
    x->hintvisible = draws(x) ? static_cast<uint8_t>(x->autohint) : 0;
    // A new tool is saved with the patcher, which hears of it as of any attribute set; the
    // attribute's "paint" property redraws the view then.
    if (changed) object_attr_touch(self(x), g_words.tool);
}

long grafel_key(grafel *x, vn_object *pv, long keycode, long modifiers, long textcharacter) {
    if (grafel_entrykey(x, keycode, modifiers, textcharacter)) return 1;
    int32_t tool = x->tool;
    switch (textcharacter) {
    case '-': zoom_key(x, pv, g_words.zoom_out); break;
    case '=': zoom_key(x, pv, g_words.zoom_in); break;
    case 'b': case 'B': tool = GRAFEL_TOOL_PENCIL; break;
    case 'm': case 'M': tool = GRAFEL_TOOL_SELECT; break;
    case 'u': case 'U': tool = GRAFEL_TOOL_LINE; break;
    case 'h': case 'H': tool = GRAFEL_TOOL_HAND; break;
    default: return 0;
    }
    bool changed = tool != x->tool;
    x->tool = tool;
    setcursor(x, pv);
    // A new tool is saved with the patcher, which hears of it as of any attribute set; the
    // attribute's "paint" property redraws the view then.
    if (changed)
        object_attr_touch(self(x), g_words.tool);
    else
        jbox_redraw(&x->j_box);
    return 0;
}

long grafel_keyfilter(grafel *x, vn_object *, long *keycode, long *, long *textcharacter) {
    if (grafel_entrywants(x, keycode ? *keycode : 0, textcharacter ? *textcharacter : 0)) return 0;
    switch (textcharacter ? *textcharacter : 0) {
    case '-': case '=': case 'b': case 'B': case 'm': case 'M': case 'u': case 'U': case 'h':
    case 'H': return 0;
    default: return 1;
    }
}

// [SECTION] pointer events

void grafel_mousedown(grafel *x, vn_object *pv, vn_point pt, long modifiers) {
    keep_pointer(x, pt);
    // A click into the field of a number being typed leaves it; anywhere else drops it.
    if (x->entryopen) {
        const vn_rect &r = x->entryrect;
        if (pt.x >= r.x && pt.x < r.x + r.width && pt.y >= r.y && pt.y < r.y + r.height) return;
        grafel_entrycancel(x);
    }
    x->grabx = pt.x;
    x->graby = pt.y;
    x->hover = 1;
    x->buttondown = 1;
    x->t.edited = 0;
    pointer p = convert(x, pv, pt);
    int32_t i = p.index();
    x->hoverindex = i;
    bool mod = modifiers & kModifier;
    // A stroke that never saw its mouse up ends here.
    grafel_history_endstroke(x);
    switch (x->tool) {
    case GRAFEL_TOOL_PENCIL:
        x->selstart = x->selend = -1;
        if (!mod) {
            setpoint(x, i, p.value());
            x->lastx = p.x;
            x->lasty = p.y;
            x->linepreview = 0;
        } else {
            drawline(x, i, p.value());
            x->linepreview = 1;
        }
        setcursor(x, pv);
        x->lastindex = i;
        break;
    case GRAFEL_TOOL_LINE:
        x->selstart = x->selend = -1;
        drawline(x, i, p.value());
        x->lastx = p.x;
        x->lasty = p.y;
        setcursor(x, pv);
        x->linepreview = mod ? 1 : 0;
        x->lastindex = i;
        break;
    case GRAFEL_TOOL_SELECT: {
        int64_t ds = std::llabs(int64_t{x->selstart} - i), de = std::llabs(int64_t{x->selend} - i);
        if (mod) {
            if (ds < de) {
                x->selstart = i;
                x->selside = 0;
            } else {
                x->selend = i;
                x->selside = 1;
            }
        } else {
            x->selside = ds >= de ? 1 : 0;
            x->selstart = x->selend = i;
        }
        setcursor(x, pv);
        break;
    }
    case GRAFEL_TOOL_HAND:
        x->grabbed = grafel_zoomstate_of(x);
        setcursor(x, pv);
        break;
    default: break;
    }
    jbox_redraw(&x->j_box);
}

void grafel_mousedrag(grafel *x, vn_object *pv, vn_point pt, long modifiers) {
    keep_pointer(x, pt);
    double dx = pt.x - x->grabx, dy = pt.y - x->graby;
    x->grabx = pt.x;
    x->graby = pt.y;
    x->hover = 1;
    pointer p = convert(x, pv, pt);
    int32_t t = p.index();
    x->hoverindex = t;
    switch (x->tool) {
    case GRAFEL_TOOL_HAND:
        x->hintvisible = 0;
        setcursor_code(x, pv, VN_CURSOR_POINTINGHAND);
        if (modifiers & kModifier) {
            dx /= 5.0;
            dy /= 5.0;
        }
        // A box of no width or height scrolls nothing along that side.
        grafel_scroll_pixels(x, p.f, dx, dy);
        break;
    case GRAFEL_TOOL_SELECT:
        x->hintvisible = 0;
        setcursor_code(x, pv, VN_CURSOR_IBEAM);
        // The end that follows the pointer moves; past the right edge the end takes in the
        // last index.
        if (x->selside == 1) {
            if (t < x->selstart) {
                x->selstart = t;
                x->selside = 0;
            } else {
                x->selend = p.x > p.f.w ? t + 1 : t;
            }
        } else if (t <= x->selend) {
            x->selstart = t;
        } else {
            x->selside = 1;
            x->selend = t;
        }
        if (x->selstart > x->selend) {
            std::swap(x->selstart, x->selend);
            x->selside = 1 - x->selside;
        }
        break;
    case GRAFEL_TOOL_PENCIL:
    case GRAFEL_TOOL_LINE: {
        int32_t n = x->t.store->size;
        int32_t o = x->lastindex;
        if (o > n) o = n - 1;
        if (o < 0) o = 0;
        x->lastindex = o;
        int32_t v = p.value();
        // Neighbours are stored exactly; a pointer that moved farther draws the points
        // between as a segment.
        if (std::llabs(int64_t{t} - o) <= 1)
            setpoint(x, t, v);
        else
            drawline(x, t, v);
        x->lastx = p.x;
        x->lasty = p.y;
        x->lastindex = t;
        x->linepreview = 0;
        grafel_hint(x, t, v);
        setcursor(x, pv);
        break;
    }
    default: break;
    }
    // What changed was announced as it was written; this one repaints the other views.
    tabledata_notify_unchanged(x->t.store);
    jbox_redraw(&x->j_box);
}

void grafel_mouseup(grafel *x, vn_object *pv, vn_point pt, long) {
    keep_pointer(x, pt);
    x->hover = 1;
    x->buttondown = 0;
    pointer p = convert(x, pv, pt);
    if (draws(x)) {
        x->lastx = p.x;
        x->lasty = p.y;
        x->linepreview = 0;
        x->lastindex = p.index();
    }
    grafel_history_endstroke(x);
    // One announcement per stroke that edited, to every box on the table.
    if (x->t.edited) {
        object_notify(&x->t.store->t_ob, g_words.editbang, nullptr);
        x->t.edited = 0;
    }
    if (x->tool == GRAFEL_TOOL_LINE)
        jbox_redraw(&x->j_box);
    else if (x->tool == GRAFEL_TOOL_SELECT)
        object_notify(self(x), g_words.selectionupdated, nullptr);
    else if (x->tool == GRAFEL_TOOL_HAND && x->grabbed.zoomx > 0)
        grafel_zoom_pushed(x, x->grabbed);
    x->grabbed = grafel_zoomstate{};
}

void grafel_mouseenter(grafel *x, vn_object *pv, vn_point pt, long modifiers) {
    keep_pointer(x, pt);
    pointer p = convert(x, pv, pt);
    x->hover = 1;
    x->hoverindex = p.index();
    if (draws(x)) {
        x->lastx = p.x;
        x->lasty = p.y;
        setcursor(x, pv);
        x->linepreview = (modifiers & kModifier) ? 1 : 0;
    } else {
        setcursor(x, pv);
    }
    jbox_redraw(&x->j_box);
}

void grafel_mousemove(grafel *x, vn_object *pv, vn_point pt, long modifiers) {
    keep_pointer(x, pt);
    bool previewed = x->linepreview;
    x->hover = 1;
    pointer p = convert(x, pv, pt);
    x->hoverindex = p.index();
    if (draws(x)) {
        x->lastx = p.x;
        x->lasty = p.y;
        x->linepreview = (modifiers & kModifier) ? 1 : 0;
        grafel_hint(x, p.index(), p.value());
        setcursor(x, pv);
        jbox_redraw(&x->j_box);
    } else {
        setcursor(x, pv);
    }
    // The preview line moves with the pointer, and one that just went away must be wiped.
    if (x->tool == GRAFEL_TOOL_LINE || x->linepreview || previewed) jbox_redraw(&x->j_box);
}

void grafel_mouseleave(grafel *x, vn_object *pv, vn_point, long) {
    x->hover = 0;
    x->hoverindex = -1;
    x->buttondown = 0;
    setcursor(x, pv);
    x->linepreview = 0;
    jbox_redraw(&x->j_box);
}
