// grafel.h: the `grafel` view: a box drawn in the patcher that shows one table as a graph,
// answers the table messages through its own engine record, and lets the user draw into the
// table with the mouse. The geometry is view/geometry.h, the painting view/paint.cpp, the
// pointer and the keys view/mouse.cpp.
#pragma once

#include "engine/commontable.h"
#include "view/history.h"
#include "host/vn.h"
#include "host/vn_box.h"
#include "host/vn_graphics.h"

#include <cstdint>

// The tools, as the `tool` attribute numbers them.
enum : int32_t {
    GRAFEL_TOOL_PENCIL = 0,
    GRAFEL_TOOL_SELECT = 1,
    GRAFEL_TOOL_LINE = 2,
    GRAFEL_TOOL_HAND = 3,
};

// The draw styles, as the `drawstyle` attribute numbers them.
enum : int32_t {
    GRAFEL_STYLE_POINTS = 0,
    GRAFEL_STYLE_BARS = 1,
    GRAFEL_STYLE_LINES = 2,
    GRAFEL_STYLE_STEPS = 3,
};

// Size of the position hint's buffer, its terminating zero included.
constexpr int GRAFEL_HINT_CHARS = 64;
// Characters a number typed into the view may have: a sign and the digits of any int64.
constexpr int GRAFEL_ENTRY_CHARS = 20;
// Tables an `overlay` names at most.
constexpr int GRAFEL_OVERLAYS = 8;
// Zooms that "zoomback" can go back through; the oldest go first.
constexpr int GRAFEL_ZOOM_BACK = 32;

// The zoom and the scroll offsets of both axes, as the zoom-back stack keeps them.
struct grafel_zoomstate {
    double zoomx, zoomy, offsetx, offsety;
};

// The last arrow-key nudge: the key, the table's stamp after it, and its run. A nudge of the
// same key on the same run with the stamp unchanged grows that step instead of making one.
struct grafel_nudgerun {
    long key;
    uint64_t stamp;
    int64_t start, count;
};

struct grafel {
    vn_box j_box;            // first inlet points to the view itself
    commontable t;           // owner, editbox and attrowner are this view
    int32_t lastindex;       // last drawing position: the next segment and the preview start here
    int32_t selstart;        // selection start, inclusive; -1 for no selection
    int32_t selend;          // selection end, exclusive; may equal the size
    int32_t selside;         // the end that follows the pointer: 0 start, 1 end
    int32_t tool;            // GRAFEL_TOOL_*
    int32_t hover;           // the pointer is over the view
    int32_t buttondown;      // the button is held in the view
    double lastx, lasty;     // last pointer position, view coordinates
    int32_t linepreview;     // paint the pencil's preview line
    vn_graphics *mapcontext; // holds the view transform; converts pointer positions
    double zoomx, zoomy;     // at least 1
    double offsetx, offsety; // fractions of the box's width and height
    double grabx, graby;     // last raw pointer position, for the hand
    int32_t autohint;        // attribute: show the position hint
    vn_rgba bgcolor;
    vn_rgba textcolor;
    vn_rgba pointcolor;
    vn_rgba selectioncolor;
    vn_rgba linecolor;
    char hinttext[GRAFEL_HINT_CHARS];
    uint8_t hintvisible;     // painting shows hinttext
    double shadowalpha;      // 0 to 1
    double shadowblend;      // 0 to 1
    double shadowproportion; // 0 to 1
    grafel_history history;  // undo and redo of the user's edits (view/history.h)
    int32_t readonly;        // attribute: the pointer and the editor never write
    int32_t hoverindex;      // the index under the pointer while it is over the view, else -1
    double pointerx, pointery;  // the pointer in the box's pixels at its last event; the zoom
                                // keys zoom about it while it is over the view
    grafel_zoomstate scrolled;  // the zoom after the last "scroll" (zoomx 0: none since the
                                // last other zoom change); a scroll from there joins its step
    grafel_nudgerun nudge;
    grafel_zoomstate zooms[GRAFEL_ZOOM_BACK];  // zoom-back stack, oldest first; not saved
    grafel_zoomstate grabbed;  // the zoom when the hand took hold (zoomx 0: not held)
    int32_t zoomcount;
    int32_t entryopen;       // a number is being typed into the view
    int32_t entryindex;      // the index it sets when nothing is selected; -1 for the selection
    char entry[GRAFEL_ENTRY_CHARS + 1];  // the characters typed, terminated
    uint8_t creating;        // grafel_new applies the box's dictionary, whose name it read already
    vn_rect entryrect;       // where the last paint drew the field, in the box's pixels
    int32_t envelope;        // attribute: a column of many elements shows all their values
    int32_t drawstyle;       // attribute: GRAFEL_STYLE_*
    int32_t axes;            // attribute: value and index labels inside the view
    int32_t grid;            // attribute: lines at the labels' steps
    int32_t snap;            // attribute: what the user writes lands on its multiples; 0 off
    int32_t overlaycount;    // attribute `overlay`: the tables drawn under the view's own
    vn_symbol *overlay[GRAFEL_OVERLAYS];
    tabledata *overlaid[GRAFEL_OVERLAYS];  // the store of each name, held; null until it has one
};

// v on the nearest multiple of the view's `snap` (halves away from zero), v itself with snap
// off; with `bounded`, the nearest multiple within the table's value range (what the pointer
// writes stays in it). Saturated to int32.
int32_t grafel_snapvalue(const grafel *x, int64_t v, bool bounded);

// The view as the host's object.
inline vn_object *self(grafel *x) { return &x->j_box.b_ob; }
// A run of at least one index is selected.
inline bool grafel_hasselection(const grafel *x) { return x->selstart >= 0 && x->selstart < x->selend; }

// Registers "grafel" in "box" and keeps it in g_grafel_class, for the creator.
void grafel_classinit();
extern vn_class *g_grafel_class;

void *grafel_new(vn_symbol *s, long argc, vn_atom *argv);
void grafel_free(grafel *x);

// [SECTION] host calls
vn_err grafel_notify(grafel *x, vn_symbol *sendername, vn_symbol *msg, vn_object *sender,
                     void *data);
long grafel_oksize(grafel *x, vn_rect *newrect);
// "acceptsdrag" (view/drop.cpp): a dropped file imports into the table.
long grafel_acceptsdrag(grafel *x, vn_object *patcherview, vn_symbol *file);
void grafel_refer(grafel *x, vn_symbol *name);
void grafel_setdata(grafel *x, tabledata *store);
// "import", with the engine's arguments (FILE [COLUMN]; without a file the dialog asks),
// deferred as the engine defers it, and one step of the view's history.
void grafel_import(grafel *x, vn_symbol *sel, long argc, vn_atom *argv);
// The import itself, now, as one step of the view's history (what "import" defers; a drop
// runs it at once): the file, its column (0 for every number) and scale (null for none).
vn_err grafel_importnow(grafel *x, vn_symbol *name, long column, const vn_atom *scale = nullptr);
// "setdata" (VN_ARG_CANT) as the editor window calls it: the view shows that store.
using grafel_setdata_fn = void (*)(vn_object *view, tabledata *store);
vn_err grafel_settool(grafel *x, vn_object *attr, long argc, vn_atom *argv);

// "fitrange": the range set, as a set of `range` would, so that every value shows: one more
// than the largest absolute value, at least 2, at most the largest int32.
void grafel_fitrange(grafel *x);

// [SECTION] persistence
void grafel_jsave(grafel *x, vn_dictionary *d);

// [SECTION] painting (view/paint.cpp)
void grafel_paint(grafel *x, vn_object *patcherview);

// [SECTION] pointer, keys and tools (view/mouse.cpp)
void grafel_mousedown(grafel *x, vn_object *pv, vn_point pt, long modifiers);
void grafel_mousedrag(grafel *x, vn_object *pv, vn_point pt, long modifiers);
void grafel_mouseup(grafel *x, vn_object *pv, vn_point pt, long modifiers);
void grafel_mousemove(grafel *x, vn_object *pv, vn_point pt, long modifiers);
void grafel_mouseenter(grafel *x, vn_object *pv, vn_point pt, long modifiers);
void grafel_mouseleave(grafel *x, vn_object *pv, vn_point pt, long modifiers);
long grafel_key(grafel *x, vn_object *pv, long keycode, long modifiers, long textcharacter);
long grafel_keyfilter(grafel *x, vn_object *pv, long *keycode, long *modifiers,
                      long *textcharacter);
// The position hint for an index and a value: numbers, or a note name with the note-name flag.
void grafel_hint(grafel *x, int32_t index, int32_t value);
// "penciltool", "selecttool", "linetool", "handtool"; the arguments are not looked at.
void grafel_tool(grafel *x, vn_symbol *sel, long argc, vn_atom *argv);
