// grafel.cpp: the view's life: creation from its box dictionary, notifications from its
// store, teardown, the small methods the host and the editor window call, persistence, and
// the class registration.
//
// Index of this file:
// [SECTION] creation and freeing
// [SECTION] host calls
// [SECTION] persistence
// [SECTION] registration
#include "view/grafel.h"

#include "view/geometry.h"
#include "view/history.h"
#include "view/operations.h"
#include "view/overlay.h"

#include "engine/register.h"
#include "engine/scan.h"
#include "support/guards.h"
#include "support/methods.h"
#include "support/symbols.h"

#include <algorithm>
#include <cstddef>

// Makes the view an object class for the host and keeps each view's box, table engine and settings
// in step. grafel_classinit has to run first: it fills g_grafel_class, from which grafel_new
// allocates, and its registrations are how the host reaches the functions here. A new view gets
// its box, then its table in x->t, then the attributes and values of its dictionary. A step that
// fails hands the half-made view to object_free, so grafel_free has to cope with one. Afterwards
// the setters check a value and store it in the record or pass it to the table engine, and changes
// come back through grafel_notify.
vn_class *g_grafel_class;

namespace {

using eng = commontable_owner<grafel, &grafel::t>;

}  // namespace

// [SECTION] creation and freeing

void *grafel_new(vn_symbol *, long argc, vn_atom *argv) {
    // The table's name, the attributes and the saved values all come out of this one dictionary,
    // so a call without it makes no view.
    vn_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d) return nullptr;
    auto *x = reinterpret_cast<grafel *>(object_alloc(g_grafel_class));
    if (!x) return nullptr;
    if (jbox_new(&x->j_box, VN_BOX_VIEW_FLAGS, argc, argv) != VN_ERR_NONE) {
        object_free(self(x));  // owner still null: the freer leaves the box alone
        return nullptr;
    }
    x->j_box.b_firstin = self(x);
    // From here on grafel_free also releases the box, so this may be set only once jbox_new has
    // succeeded.
    x->t.owner = self(x);
    x->hintvisible = 0;
    x->hinttext[0] = '\0';
    x->buttondown = 0;
    x->history = grafel_history{};
    x->readonly = 0;
    // Below 0 means that no index is under the pointer; grafel_scrollby works the index out again
    // only when it is 0 or more.
    x->hoverindex = -1;
    x->pointerx = x->pointery = 0.0;
    x->scrolled = grafel_zoomstate{};
    x->nudge = grafel_nudgerun{};
    x->zoomcount = 0;
    x->grabbed = grafel_zoomstate{};
    x->entryopen = 0;
    x->entryindex = -1;
    x->entry[0] = '\0';
    x->creating = 0;
    x->entryrect = vn_rect{0, 0, 0, 0};
    // This and the settings after it are set before attr_dictionary_process runs, so that what a
    // patcher saved replaces them. Set after it, they would wipe the restored style, axes, grid
    // and snap.
    x->envelope = 0;
    x->drawstyle = GRAFEL_STYLE_POINTS;
    x->axes = 0;
    x->grid = 0;
    x->snap = 0;
    x->overlaycount = 0;

    vn_symbol *name = nullptr;
    // A missing or null name becomes the empty symbol, so that the engine gets exactly one symbol
    // argument either way.
    if (dictionary_getsym(d, g_words.name, &name) != VN_ERR_NONE || !name) name = empty_symbol();
    vn_atom a;
    atom_setsym(&a, name);
    // The table has to exist before the attributes are applied: name, size, range and signed
    // belong to x->t, and grafel_notify reads x->t.store without a test.
    if (!commontable_new(&x->t, 1, &a, eng::redrawtick)) {
        // Not even a private table could be had (the engine said so): no view without one.
        object_free(self(x));
        return nullptr;
    }
    x->t.editbox = self(x);
    x->t.attrowner = self(x);

    jbox_processlegacydefaults(&x->j_box, d);
    // Up for the next call only. While it is 1, grafel_setname drops a name and still reports
    // success, so leaving it up would make the attribute deaf for the life of the view.
    x->creating = 1;
    attr_dictionary_process(self(x), d);
    x->creating = 0;
    long count = 0;
    vn_atom *values = nullptr;
    // The values go in after the attributes, when the size, range and sign that the dictionary
    // gives are already in force. A dictionary without values leaves the table as it is.
    if (dictionary_getatoms(d, g_words.table_data, &count, &values) == VN_ERR_NONE)
        commontable_settabledata(&x->t, count, values);

    // A view restored with a tool of its own keeps it; a new one starts with the pencil.
    if (!dictionary_hasentry(d, g_words.tool)) x->tool = GRAFEL_TOOL_PENCIL;
    // A negative start means that nothing is selected, which is how grafel_zoomselection tests it;
    // 0 would be a real index.
    x->selstart = -1;
    x->selend = -1;
    x->lastindex = 0;
    // A context made without a surface, kept for its matrix: grafel_pointer_to_view puts the zoom
    // and scroll on it and has it turn a pixel back into view coordinates.
    x->mapcontext = jgraphics_create(nullptr);
    if (!x->mapcontext) {
        object_error(self(x), "out of memory for the view's pointer context");
        object_free(self(x));
        return nullptr;
    }
    // Zoom 1 with offset 0 shows the whole table. No attribute holds the zoom, so a view restored
    // from a patcher starts here too, however it was zoomed when saved.
    x->offsety = 0.0;
    x->zoomy = 1.0;
    x->zoomx = 1.0;
    x->offsetx = 0.0;
    x->hover = 0;
    x->selside = 0;
    // Comes last because it tells the host that the box is complete; from then on the view may be
    // painted or sent messages, and those read the fields set above.
    jbox_ready(&x->j_box);
    return x;
}

// Also runs for views that grafel_new gave up on, at any of its three stages. The history and the
// overlays go before the table. Whether to free the box is read from t.owner after
// commontable_free, which therefore has to leave that field as it was.
void grafel_free(grafel *x) {
    grafel_history_free(x);
    grafel_overlay_free(x);
    commontable_free(&x->t);
    // The owner is set once the host has set up the box; a view whose box could not be set
    // up has no host data to release.
    if (x->t.owner) jbox_free(&x->j_box);
    // A view given up before its pointer context was made has none to destroy.
    if (x->mapcontext) jgraphics_destroy(x->mapcontext);
    x->mapcontext = nullptr;
}

// [SECTION] host calls

vn_err grafel_notify(grafel *x, vn_symbol *sendername, vn_symbol *msg, vn_object *sender,
                     void *data) {
    // A notice takes one of two ways: an overlaid table's ends in the overlay code, and every
    // other one, handled here or not, goes on to the box's own handler, whose result is returned.
    // The view's own store is ruled out first, so its notices take the second way even if the same
    // table is also overlaid.
    vn_common_symbols *cs = module_symbols();
    // An overlaid table's notices redraw the view and no more: its edits are not the view's.
    if (sender != &x->t.store->t_ob && grafel_overlay_notify(x, sender, msg)) return VN_ERR_NONE;
    // The engine is given the sender and sees every change notice that gets this far; the history
    // is told only of those from the view's own store, since its edits are edits of that table.
    if (msg == cs->s_modified) {
        commontable_notify(&x->t, sender, msg);
        if (sender == &x->t.store->t_ob) grafel_history_watch(x);
    }
    // The outlet may be null, and then the notice makes no bang.
    if (msg == g_words.editbang && x->t.bangoutlet) outlet_bang(x->t.bangoutlet);
    if (msg == cs->s_values_restored) commontable_scheduleredraw(&x->t);
    return jbox_notify(&x->j_box, sendername, msg, sender, data);
}

// Corrects the proposed size in place and then accepts it, so a resize is never refused: 40 by 200
// becomes 64 by 200. A null rectangle is accepted as it is.
long grafel_oksize(grafel *, vn_rect *newrect) {
    if (newrect) {
        newrect->width = std::max(newrect->width, 64.0);
        newrect->height = std::max(newrect->height, 64.0);
    }
    return 1;
}

void grafel_refer(grafel *x, vn_symbol *name) {
    // Whether the name took is judged by the store pointer before and after the call. The same
    // pointer means there is no new name to save, so the attribute is not touched and the view
    // only redraws.
    tabledata *before = x->t.store;
    commontable_refer(&x->t, name, true, true);
    // A new name is saved with the patcher, which hears of it as of any attribute set; the
    // attribute's "paint" property redraws the view then.
    if (x->t.store != before)
        object_attr_touch(self(x), g_words.name);
    else
        jbox_redraw(&x->j_box);
}

void grafel_setdata(grafel *x, tabledata *store) { commontable_setdata(&x->t, store); }

namespace {

// Carries an import's arguments through the single void pointer that grafel_history_rewrite passes
// on. It lives on the stack of grafel_importnow and owns nothing it points to, so it is good only
// until that call returns.
struct import_request {
    commontable *t;
    vn_symbol *name;
    long column;
    const vn_atom *scale;  // null for none
};

// The context must be the import_request of grafel_importnow, as the cast cannot check it. The
// engine's error goes back unchanged to the caller.
vn_err run_import(void *context) {
    auto *r = static_cast<import_request *>(context);
    return commontable_import(r->t, r->name, r->column, r->scale);
}

// The column, then the scale when one was given. The host drops the call when the view is
// freed first.
void deferred_import(vn_object *view, vn_symbol *name, long argc, vn_atom *argv) {
    // argc tells the two forms apart: one atom is the column alone, two are the column and the
    // scale. The scale is handed on as a pointer into argv, so it is valid only during this call.
    grafel *x = reinterpret_cast<grafel *>(view);
    grafel_importnow(x, name, argc >= 1 ? static_cast<long>(atom_getlong(argv)) : 0,
                     argc >= 2 ? argv + 1 : nullptr);
}

}  // namespace

// Every import of a view goes through here, so that the table is replaced under the eye of the
// view's history and not behind it. Calling commontable_import directly would leave the history
// out.
vn_err grafel_importnow(grafel *x, vn_symbol *name, long column, const vn_atom *scale) {
    import_request r{&x->t, name, column, scale};
    return grafel_history_rewrite(x, run_import, &r);
}

// The arguments are parsed at once, so a bad message ends here with nothing queued; the import
// itself runs later, in deferred_import.
void grafel_import(grafel *x, vn_symbol *, long argc, vn_atom *argv) {
    vn_symbol *name = nullptr;
    long column = 0;
    const vn_atom *scale = nullptr;
    if (!commontable_importargs(&x->t, argc, argv, &name, &column, &scale)) return;
    // Packed the way deferred_import unpacks it: the column is always the first atom, and the
    // scale is the second only if there is one. Adding an argument means changing both ends.
    vn_atom a[2];
    atom_setlong(&a[0], column);
    if (scale) a[1] = *scale;
    defer(self(x), deferred_import, name, scale ? 2 : 1, a);
}

vn_err grafel_settool(grafel *x, vn_object *, long argc, vn_atom *argv) {
    if (argc < 1 || !argv) {
        object_error(self(x), "tool: missing value");
        return VN_ERR_GENERIC;
    }
    // A tool's place in this list is its number in the attribute, which patchers save, so the
    // order must not change. A fifth tool would also need the bound below raised.
    vn_symbol *const tools[] = {g_words.penciltool, g_words.selecttool, g_words.linetool,
                                g_words.handtool};
    vn_int v = atom_getlong(argv);
    // Tested before it is used as an index. A refused number leaves the current tool alone.
    if (v < 0 || v > 3) {
        object_error(self(x), "tool: %lld is not a tool (0 pencil, 1 select, 2 line, 3 hand)",
                     static_cast<long long>(v));
        return VN_ERR_GENERIC;
    }
    // Goes through the same function as the tool messages, with the tool's word as the selector,
    // so that a tool set by number and one set by message have the same effect.
    grafel_tool(x, tools[v], 0, nullptr);
    return VN_ERR_NONE;
}

namespace {

// The view's on/off attributes take 0 or 1, as the table's do: any number but 0 is on.
template <int32_t grafel::*Field>
vn_err grafel_setonoff(grafel *x, vn_object *, long argc, vn_atom *argv) {
    // Field is fixed at compile time, so each attribute gets a setter of its own with the plain
    // signature the host calls. Storing 1 for any other number, so that 5 becomes 1, keeps these
    // fields to two values.
    if (argc < 1 || !argv) return VN_ERR_BAD_ARG;
    x->*Field = atom_getlong(argv) != 0 ? 1 : 0;
    return VN_ERR_NONE;
}

// The draw style: 0 Points, 1 Bars, 2 Lines, 3 Steps.
vn_err grafel_setdrawstyle(grafel *x, vn_object *, long argc, vn_atom *argv) {
    if (argc < 1 || !argv) return VN_ERR_BAD_ARG;
    vn_int v = atom_getlong(argv);
    // Checked at full width, before the cast to the 32-bit field: a number too large for the field
    // is refused and cannot wrap round to a valid style. A refused number leaves the style as it
    // was.
    if (v < GRAFEL_STYLE_POINTS || v > GRAFEL_STYLE_STEPS) {
        object_error(self(x), "drawstyle: %lld is not a style (0 Points, 1 Bars, 2 Lines, 3 Steps)",
                     static_cast<long long>(v));
        return VN_ERR_GENERIC;
    }
    x->drawstyle = static_cast<int32_t>(v);
    return VN_ERR_NONE;
}

vn_err grafel_setsnap(grafel *x, vn_object *, long argc, vn_atom *argv) {
    if (argc < 1 || !argv) return VN_ERR_BAD_ARG;
    vn_int v = atom_getlong(argv);
    // Keeps the step at 0 or above and within the field, which grafel_snapvalue counts on when it
    // takes 0 as no snapping and divides by anything else.
    if (v < 0 || v > INT32_MAX) {
        object_error(self(x), "snap: %lld is not a step (0 for none, or a positive whole number)",
                     static_cast<long long>(v));
        return VN_ERR_GENERIC;
    }
    x->snap = static_cast<int32_t>(v);
    return VN_ERR_NONE;
}

// The name in a new box's dictionary was taken (or refused, and said so) as the view was
// made; applying it again with the rest would only say the same once more.
vn_err grafel_setname(grafel *x, vn_object *, long argc, vn_atom *argv) {
    // Returns success and not an error, because the name has already been dealt with by
    // commontable_new and the rest of the dictionary should go on being applied.
    if (x->creating) return VN_ERR_NONE;
    return commontable_setname(&x->t, argc, argv);
}

}  // namespace

// Takes a value to the nearest multiple of the snap step, with halves going away from zero, and,
// when bounded, to a multiple that the table's range can show. The sums are done in 64 bits, as a
// multiple may lie beyond an int32 before it is brought back.
int32_t grafel_snapvalue(const grafel *x, int64_t v, bool bounded) {
    const int64_t s = x->snap;
    // Without a step the value is held to an int32 and nothing more, even when bounded is true:
    // the table's range is applied only to snapped values.
    if (s <= 0) return clamp32(v);
    // Rounding the size and putting the sign back afterwards makes both sides of zero alike: with
    // a step of 10, 15 goes to 20 and -15 to -20, while 14 and -14 go to 10 and -10.
    const int64_t a = v < 0 ? -v : v;
    int64_t q = a / s;
    // Doubling the remainder avoids halving an odd step. With a step of 7, 10 leaves 3, and 6 is
    // below 7, so it stays at 7; 11 leaves 4, and 8 is not, so it goes up to 14.
    if (2 * (a % s) >= s) ++q;
    int64_t m = v < 0 ? -q * s : q * s;
    if (bounded) {
        const tabledata *d = x->t.store;
        const int64_t r = std::max<int32_t>(d->range, 1);
        // The highest value is r - 1 unsigned but r signed. Zero is in both ranges and a multiple
        // of any step, so there is always one to land on. Unsigned with range 100 and step 30, 110
        // first snaps to 120; hi is 99, so (120 - 99 + 29) / 30 gives one step back, to 90.
        // Clamping to 99 instead would give a value off the grid.
        const int64_t lo = d->issigned ? -r : 0, hi = d->issigned ? r : r - 1;
        // Steps of s toward the range, as many as bring m into it or as stay on its side of
        // the far end: counted, since a line from a value far outside walks 2^31 of them.
        if (m > hi) m -= std::min((m - hi + s - 1) / s, (m - lo) / s) * s;
        else if (m < lo) m += std::min((lo - m + s - 1) / s, (hi - m) / s) * s;
    }
    // Rounding up can pass the end of an int32: with a step of 10, 2147483647 becomes 2147483650
    // and is cut back to 2147483647, which is then no multiple of the step.
    return clamp32(m);
}

void grafel_fitrange(grafel *x) {
    const tabledata *d = x->t.store;
    // An empty table is not scanned; it counts as holding only zeros and so ends with the smallest
    // range set here, 2.
    int32_t lo = 0, hi = 0;
    if (d->size > 0) scans().minmax(d->values, d->size, &lo, &hi);
    // The larger distance from zero on either side, taken in 64 bits because the negative of
    // INT32_MIN does not fit an int32. The 1 added below is needed as an unsigned table shows only
    // up to range - 1: a highest value of 127 needs range 128, and values from -5 to 3 give 6.
    const int64_t most = std::max(-int64_t{lo}, int64_t{hi});
    // The range is an int32: a table that holds INT32_MIN or INT32_MAX shows all it can.
    const int64_t r = std::clamp<int64_t>(most + 1, 2, INT32_MAX);
    // Set as an attribute and not written into the store, so that it takes the same path as a
    // range set by the user.
    object_attr_setlong(self(x), g_words.range, r);
    jbox_redraw(&x->j_box);
}

// [SECTION] persistence

void grafel_jsave(grafel *x, vn_dictionary *d) {
    // With embed off the table's contents stay out of the patcher, and grafel_new then finds no
    // table_data to restore.
    if (x->t.embed) commontable_appendtodictionary(&x->t, d);
}

// [SECTION] registration

namespace {

// The five colours: four doubles each, set through the host's colour setter, read from the
// record.
void add_color(vn_class *c, const char *name, size_t field) {
    // The host writes through the offset as four doubles in a row, so the field must keep that
    // type and length. If the attribute cannot be made, the class goes without it.
    vn_object *a = attr_offset_array_new(name, module_symbols()->s_float64, 4, 0, nullptr,
                                         jgraphics_attr_setrgba, 0, static_cast<long>(field));
    if (a) class_addattr(c, a);
}

void add_shadow(vn_class *c, const char *name, size_t field) {
    vn_object *a = attr_offset_new(name, module_symbols()->s_float64, 0, nullptr, nullptr,
                                   static_cast<long>(field));
    if (!a) return;
    // The two last arguments switch on both limits, so a set value is held to the range: 1.7
    // becomes 1 and -0.2 becomes 0.
    attr_addfilter_clip(a, 0.0, 1.0, 1, 1);
    class_addattr(c, a);
}

// Gives the category to every attribute added from here until sticky_clear. The two must be
// paired, or the attributes that follow would land in this category as well.
void sticky(vn_class *c, const char *cat) {
    class_sticky(c, g_words.sticky_attr, g_words.category,
                 reinterpret_cast<vn_object *>(gensym_tr(cat)));
}
void sticky_clear(vn_class *c) { class_sticky_clear(c, g_words.sticky_attr, g_words.category); }

// Short names that keep the property table to one line an entry. N also marks texts of several
// items, such as the four parts of a colour or the words of an enumvals list.
constexpr reg_kind N = reg_kind::number, Wd = reg_kind::word, Lb = reg_kind::label;

// The colours that patchers saved before styles existed get: each one's "legacydefault"
// property, and the class's "legacydefaults" dictionary (store_legacydefaults).
struct legacy_colour {
    const char *attr;
    const char *rgba;
};
// Each colour's text is written once and used twice, in kAttrProps and in kLegacyColours, so that
// the property and the class's dictionary cannot come to differ.
constexpr legacy_colour kLegacyBg{"bgcolor", "0.93 0.93 0.93 1."};
constexpr legacy_colour kLegacyText{"textcolor", "0. 0. 0. 1."};
constexpr legacy_colour kLegacyPoint{"pointcolor", "0. 0. 0. 1."};
constexpr legacy_colour kLegacyLine{"linecolor", "0. 0. 0. 0.3"};
// A colour that gains a legacy default has to be added here as well as in kAttrProps;
// selectioncolor is in neither.
constexpr legacy_colour kLegacyColours[] = {kLegacyBg, kLegacyText, kLegacyPoint, kLegacyLine};

// Each attribute's properties in the order they are listed for it.
const reg_prop kAttrProps[] = {
    {"bgcolor", "label", Lb, "Background Color"},
    {"bgcolor", "style", Wd, "rgba"},
    {"bgcolor", "styleattr", N, "1"},
    {"bgcolor", "legacydefault", N, kLegacyBg.rgba},
    {"bgcolor", "save", N, "1"},
    {"bgcolor", "paint", N, "1"},
    {"bgcolor", "preview", Wd, "rect_fill"},
    {"textcolor", "label", Lb, "Text Color"},
    {"textcolor", "style", Wd, "rgba"},
    {"textcolor", "styleattr", N, "1"},
    {"textcolor", "legacydefault", N, kLegacyText.rgba},
    {"textcolor", "save", N, "1"},
    {"textcolor", "paint", N, "1"},
    {"textcolor", "stylemap", Wd, "textcolor_inverse"},
    {"textcolor", "preview", Wd, "text_number"},
    {"pointcolor", "label", Lb, "Color"},
    {"pointcolor", "style", Wd, "rgba"},
    {"pointcolor", "styleattr", N, "1"},
    {"pointcolor", "legacydefault", N, kLegacyPoint.rgba},
    {"pointcolor", "save", N, "1"},
    {"pointcolor", "paint", N, "1"},
    {"pointcolor", "stylemap", Wd, "color"},
    {"pointcolor", "basic", N, "1"},
    {"selectioncolor", "label", Lb, "Selection Color"},
    {"selectioncolor", "style", Wd, "rgba"},
    {"selectioncolor", "styleattr", N, "1"},
    {"selectioncolor", "save", N, "1"},
    {"selectioncolor", "paint", N, "1"},
    {"selectioncolor", "preview", Wd, "rect_fill"},
    {"selectioncolor", "basic", N, "1"},
    {"selectioncolor", "introduced", Wd, "7.0.0"},
    {"linecolor", "label", Lb, "Tracking Color"},
    {"linecolor", "style", Wd, "rgba"},
    {"linecolor", "styleattr", N, "1"},
    {"linecolor", "legacydefault", N, kLegacyLine.rgba},
    {"linecolor", "save", N, "1"},
    {"linecolor", "paint", N, "1"},
    {"linecolor", "stylemap", Wd, "elementcolor"},
    {"linecolor", "preview", Wd, "cross"},
    {"linecolor", "basic", N, "1"},
    {"tool", "label", Lb, "Tool"},
    {"tool", "category", Lb, "Behavior"},
    {"tool", "style", Wd, "enumindex"},
    {"tool", "enumvals", N, "Pencil Select Line"},
    {"tool", "default", N, "0"},
    {"tool", "save", N, "1"},
    {"tool", "paint", N, "1"},
    {"autohint", "label", Lb, "Display Mouse Position"},
    {"autohint", "category", Lb, "Hint"},
    {"autohint", "style", Wd, "onoff"},
    {"autohint", "default", N, "1"},
    {"autohint", "save", N, "1"},
    {"name", "label", Lb, "Table Name"},
    {"name", "save", N, "1"},
    {"name", "paint", N, "1"},
    {"embed", "label", Lb, "Save Data With Patcher"},
    {"embed", "style", Wd, "onoff"},
    {"embed", "default", N, "1"},
    {"embed", "save", N, "1"},
    {"embed", "basic", N, "1"},
    {"size", "label", Lb, "Table Size"},
    {"size", "save", N, "1"},
    {"size", "paint", N, "1"},
    {"size", "basic", N, "1"},
    {"range", "label", Lb, "Table Range"},
    {"range", "save", N, "1"},
    {"range", "paint", N, "1"},
    {"range", "basic", N, "1"},
    {"signed", "label", Lb, "Signed Values"},
    {"signed", "style", Wd, "onoff"},
    {"signed", "default", N, "0"},
    {"signed", "save", N, "1"},
    {"signed", "paint", N, "1"},
    {"setresizes", "label", Lb, "set Message Resizes Table"},
    {"setresizes", "style", Wd, "onoff"},
    {"setresizes", "default", N, "0"},
    {"setresizes", "save", N, "1"},
    {"notename", "label", Lb, "Note Name Legend"},
    {"notename", "category", Lb, "Appearance"},
    {"notename", "style", Wd, "onoff"},
    {"notename", "default", N, "0"},
    {"notename", "save", N, "1"},
    {"notename", "paint", N, "1"},
    {"table_data", "invisible", N, "1"},
    {"filename", "label", Lb, "Table Data File"},
    {"filename", "style", Wd, "file"},
    {"filename", "invisible", N, "1"},
    {"shadowalpha", "label", Lb, "Shadow Alpha"},
    {"shadowalpha", "category", Lb, "Shadow"},
    {"shadowalpha", "default", N, "0"},
    {"shadowalpha", "save", N, "1"},
    {"shadowalpha", "paint", N, "1"},
    {"shadowblend", "label", Lb, "Shadow Blend"},
    {"shadowblend", "category", Lb, "Shadow"},
    {"shadowblend", "default", N, "0"},
    {"shadowblend", "save", N, "1"},
    {"shadowblend", "paint", N, "1"},
    {"shadowproportion", "label", Lb, "Shadow Proportion"},
    {"shadowproportion", "category", Lb, "Shadow"},
    {"shadowproportion", "default", N, "0"},
    {"shadowproportion", "save", N, "1"},
    {"shadowproportion", "paint", N, "1"},
    {"bgcolor2", "obsolete", N, "1"},
    {"bgcolor2", "invisible", N, "1"},
    {"bordercolor", "obsolete", N, "1"},
    {"bordercolor", "invisible", N, "1"},
    {"legend", "obsolete", N, "1"},
    {"legend", "invisible", N, "1"},
    {"readonly", "label", Lb, "Read Only"},
    {"readonly", "category", Lb, "Behavior"},
    {"readonly", "style", Wd, "onoff"},
    {"readonly", "default", N, "0"},
    {"readonly", "save", N, "1"},
    {"envelope", "label", Lb, "Show Every Value"},
    {"envelope", "category", Lb, "Appearance"},
    {"envelope", "style", Wd, "onoff"},
    {"envelope", "default", N, "0"},
    {"envelope", "save", N, "1"},
    {"envelope", "paint", N, "1"},
    {"drawstyle", "label", Lb, "Draw Style"},
    {"drawstyle", "category", Lb, "Appearance"},
    {"drawstyle", "style", Wd, "enumindex"},
    {"drawstyle", "enumvals", N, "Points Bars Lines Steps"},
    {"drawstyle", "default", N, "0"},
    {"drawstyle", "save", N, "1"},
    {"drawstyle", "paint", N, "1"},
    {"axes", "label", Lb, "Show Axes"},
    {"axes", "category", Lb, "Appearance"},
    {"axes", "style", Wd, "onoff"},
    {"axes", "default", N, "0"},
    {"axes", "save", N, "1"},
    {"axes", "paint", N, "1"},
    {"grid", "label", Lb, "Show Grid"},
    {"grid", "category", Lb, "Appearance"},
    {"grid", "style", Wd, "onoff"},
    {"grid", "default", N, "0"},
    {"grid", "save", N, "1"},
    {"grid", "paint", N, "1"},
    {"snap", "label", Lb, "Snap Values To"},
    {"snap", "category", Lb, "Behavior"},
    {"snap", "default", N, "0"},
    {"snap", "save", N, "1"},
    {"overlay", "label", Lb, "Overlay Tables"},
    {"overlay", "category", Lb, "Table"},
    {"overlay", "save", N, "1"},
    {"overlay", "paint", N, "1"},
};

const reg_prop kMessageProps[] = {
    {"zoom_in", "undocumented", N, "1"},    {"zoom_out", "undocumented", N, "1"},
    {"zoom_x_in", "undocumented", N, "1"},  {"zoom_x_out", "undocumented", N, "1"},
    {"zoom_y_in", "undocumented", N, "1"},  {"zoom_y_out", "undocumented", N, "1"},
    {"offset", "undocumented", N, "1"},
};

// The legacy colours as the class keeps them for the host, read from their text.
void store_legacydefaults(vn_class *c) {
    // Without memory for the dictionary the class is still registered, only without these
    // defaults.
    vn_dictionary *d = dictionary_new();
    if (!d) return;
    for (const legacy_colour &l : kLegacyColours) {
        // Count and pointer start empty so that atom_setparse allocates the atoms itself; the
        // guard then frees them at the end of each round. A text that does not parse is skipped
        // and the other colours still go in.
        long n = 0;
        vn_atom *a = nullptr;
        if (atom_setparse(&n, &a, l.rgba) != VN_ERR_NONE) continue;
        atoms_guard parsed(a);
        dictionary_appendatoms(d, gensym(l.attr), n, a);
    }
    // Once stored, the dictionary belongs to the class; it is freed here only when the class did
    // not take it.
    if (class_extra_store(c, g_words.legacydefaults, d) != VN_ERR_NONE) object_free(d);
}

}  // namespace

// Builds the class in the order its parts depend on each other: the class and its box, then the
// messages and their properties, then the attributes and theirs, and last the registration. A new
// setting needs its field, a start value in grafel_new, an attribute here and its lines in
// kAttrProps.
void grafel_classinit() {
    vn_common_symbols *cs = module_symbols();
    vn_class *c = class_new("grafel", reinterpret_cast<vn_method>(&grafel_new),
                            &module_thunk<grafel_free>::call, sizeof(grafel), nullptr, 0,
                            VN_ARG_GIMME, VN_ARG_END);
    // This flag has the host pass a box's dictionary among the creation arguments; without it,
    // grafel_new would find none and return null.
    class_setflags(c, VN_CLASS_FLAG_NEWDICTIONARY);
    jbox_initclass(c, VN_BOX_FLAG_OWNBACKGROUND);
    // Left, top, width and height: a new box is 160 by 145, above the least size that
    // grafel_oksize allows.
    class_attr_addattr_parse(c, "patching_rect", "default", cs->s_float64, 0, "0. 0. 160. 145.");
    class_attr_addattr_parse(c, "style", "introduced", cs->s_sym, 0, "7.0.0");

    // The methods the host calls are registered with their exact function type, those for users
    // with a line of help, and those from eng go to the table engine in x->t. Several tool and
    // zoom messages share one function, which tells them apart by the selector, so a misspelt name
    // here would reach a function that does not know it.
    const reg_message messages[] = {
        reg_method_of<grafel_paint, vn_paint_fn>("paint"),
        reg_method_of<grafel_mousedown, vn_mouse_fn>("mousedown"),
        reg_method_of<grafel_mouseup, vn_mouse_fn>("mouseup"),
        reg_method_of<grafel_mousemove, vn_mouse_fn>("mousemove"),
        reg_method_of<grafel_mouseenter, vn_mouse_fn>("mouseenter"),
        reg_method_of<grafel_mouseleave, vn_mouse_fn>("mouseleave"),
        reg_method_of<grafel_mousedrag, vn_mouse_fn>("mousedrag"),
        reg_method_of<grafel_key, vn_key_fn>("key"),
        reg_method_of<grafel_keyfilter, vn_keyfilter_fn>("keyfilter"),
        reg_method_of<grafel_oksize, vn_oksize_fn>("oksize"),
        eng::message(CT_MSG_BANG),
        eng::message(CT_MSG_QUANTILE),
        eng::message(CT_MSG_FQUANTILE),
        eng::message(CT_MSG_INT),
        eng::message(CT_MSG_IN1),
        eng::message(CT_MSG_FLOAT),
        eng::message(CT_MSG_LIST),
        eng::message(CT_MSG_CLEAR),
        eng::message(CT_MSG_INV),
        eng::message(CT_MSG_CONST),
        eng::message(CT_MSG_LENGTH),
        eng::message(CT_MSG_NEXT),
        eng::message(CT_MSG_GOTO),
        eng::message(CT_MSG_PREV),
        eng::message(CT_MSG_MIN),
        eng::message(CT_MSG_MAX),
        eng::message(CT_MSG_DUMP),
        eng::message(CT_MSG_SETBITS),
        eng::message(CT_MSG_GETBITS),
        eng::message(CT_MSG_SUM),
        eng::message(CT_MSG_SET),
        reg_message_of<grafel_tool>("penciltool",
            "penciltool: the pencil: the mouse draws values (key b)"),
        reg_message_of<grafel_tool>("selecttool",
            "selecttool: the select tool: the mouse selects a run of indexes (key m)"),
        reg_message_of<grafel_tool>("linetool",
            "linetool: the line tool: the mouse draws a straight line (key u)"),
        reg_message_of<grafel_tool>("handtool",
            "handtool: the hand: the mouse scrolls the zoomed view (key h)"),
        reg_message_of<grafel_zoom>("zoom_in", "zoom_in: zooms both axes in, times 1.2 (key =)"),
        reg_message_of<grafel_zoom>("zoom_out",
            "zoom_out: zooms both axes out, times 0.8, never below 1 (key -)"),
        reg_message_of<grafel_zoom>("zoom_x_in", "zoom_x_in: zooms the index axis in, times 1.2"),
        reg_message_of<grafel_zoom>("zoom_x_out",
            "zoom_x_out: zooms the index axis out, times 0.8, never below 1"),
        reg_message_of<grafel_zoom>("zoom_y_in", "zoom_y_in: zooms the value axis in, times 1.2"),
        reg_message_of<grafel_zoom>("zoom_y_out",
            "zoom_y_out: zooms the value axis out, times 0.8, never below 1"),
        reg_message_of<grafel_offset>("offset",
            "offset X Y: scrolls the zoomed view to X, Y, fractions of the box's width and height"),
        reg_message_of<grafel_refer>("refer", "refer NAME: shows the table NAME"),
        reg_method_of<grafel_setdata, grafel_setdata_fn>("setdata"),
        reg_method_of<grafel_jsave, vn_save_fn>("jsave"),
        eng::message(CT_MSG_READ),
        eng::message(CT_MSG_WRITE),
        eng::message(CT_MSG_LOAD),
        eng::message(CT_MSG_NORMAL),
        eng::message(CT_MSG_SEND),
        eng::message(CT_MSG_PRESET),
        eng::message(CT_MSG_ASSIST),
        reg_method_of<grafel_notify, vn_notify_fn>("notify"),
        reg_method_of<grafel_canzoomout, vn_canzoom_fn>("canzoomout"),
        eng::message(CT_MSG_CLEARCLKSET),
        eng::message(CT_MSG_GETEDITBOX),
        eng::message(CT_MSG_GETEDITBANG),
        eng::message(CT_MSG_INLETINFO),
        eng::message(CT_MSG_GETVALUEOF),
        eng::message(CT_MSG_SETVALUEOF),
        eng::message(CT_MSG_FILEUSAGE),
        reg_message_of<grafel_undo>("undo", "undo: takes the view's last edit back"),
        reg_message_of<grafel_redo>("redo", "redo: does the edit taken back again"),
    };
    // The operations from their own table, then what follows them.
    const reg_message after_operations[] = {
        reg_message_of<grafel_setvalues>("setvalues",
            "setvalues V: the selection (else the index under the pointer) set to V"),
        reg_message_of<grafel_zoomselection>("zoomselection",
            "zoomselection: zooms so that the selected run fills the view"),
        reg_message_of<grafel_zoomfit>("zoomfit", "zoomfit: back to zoom 1 on both axes"),
        reg_message_of<grafel_zoomback>("zoomback",
            "zoomback: back to the zoom before the last change"),
        reg_method_of<grafel_canzoomback, vn_canzoom_fn>("canzoomback"),
        reg_message_of<grafel_import>("import", eng::message(CT_MSG_IMPORT).synopsis),
        eng::message(CT_MSG_EXPORT),
        reg_message_of<grafel_scrollby>("scroll",
            "scroll DX DY: moves the zoomed view by DX, DY pixels, as the hand does"),
        reg_method_of<grafel_acceptsdrag, vn_acceptsdrag_fn>("acceptsdrag"),
    };
    // Kept apart so that fitrange enters the class after the messages of grafel_op_register_later.
    const reg_message later[] = {
        reg_message_of<grafel_fitrange>("fitrange",
            "fitrange: sets the range so that every value of the table shows"),
    };
    reg_add_messages(c, messages);
    grafel_op_register(c);
    reg_add_messages(c, after_operations);
    grafel_op_register_later(c);
    reg_add_messages(c, later);
    // The properties find their message by name, so they come after all the messages have been
    // added.
    reg_add_message_props(c, kMessageProps);

    sticky(c, "Color");
    add_color(c, "bgcolor", offsetof(grafel, bgcolor));
    add_color(c, "textcolor", offsetof(grafel, textcolor));
    add_color(c, "pointcolor", offsetof(grafel, pointcolor));
    add_color(c, "selectioncolor", offsetof(grafel, selectioncolor));
    add_color(c, "linecolor", offsetof(grafel, linecolor));
    sticky_clear(c);
    // No getter is given, so the host reads the field at the offset itself; only setting goes
    // through code of the view, where the number is checked.
    reg_add_attr(c, {"tool", &vn_common_symbols::s_int32, 0, nullptr, reg_setter<grafel_settool>(),
                     static_cast<long>(offsetof(grafel, tool))});
    reg_add_attr(c, {"autohint", &vn_common_symbols::s_int32, 0, nullptr,
                     reg_setter<grafel_setonoff<&grafel::autohint>>(),
                     static_cast<long>(offsetof(grafel, autohint))});
    sticky(c, "Table");
    // The engine's attribute with the view's setter in place of its own, so that the name can be
    // passed over while the view is being made.
    reg_add_attr(c, eng::attr(CT_ATTR_NAME).with_setter(reg_setter<grafel_setname>()));
    reg_add_attr(c, eng::attr(CT_ATTR_EMBED));
    reg_add_attr(c, eng::attr(CT_ATTR_SIZE));
    reg_add_attr(c, eng::attr(CT_ATTR_RANGE));
    reg_add_attr(c, eng::attr(CT_ATTR_SIGNED));
    reg_add_attr(c, eng::attr(CT_ATTR_SETRESIZES));
    sticky_clear(c);
    reg_add_attr(c, eng::attr(CT_ATTR_NOTENAME));
    // Users cannot set it; the saved patcher's entry reaches it as an attribute.
    reg_add_attr(c, eng::attr(CT_ATTR_TABLE_DATA).with_flags(VN_ATTR_SET_OPAQUE_USER));
    reg_add_attr(c, eng::attr(CT_ATTR_FILENAME));
    add_shadow(c, "shadowalpha", offsetof(grafel, shadowalpha));
    add_shadow(c, "shadowblend", offsetof(grafel, shadowblend));
    add_shadow(c, "shadowproportion", offsetof(grafel, shadowproportion));
    // Names that are still accepted but keep nothing: the host's getter and setter for obsolete
    // attributes answer for them, and -1 stands for no field in the record.
    for (const char *name : {"bgcolor2", "bordercolor", "legend"})
        reg_add_attr(c, {name, &vn_common_symbols::s_atom, 0, object_attr_obsolete_getter,
                         object_attr_obsolete_setter, -1});
    reg_add_attr(c, {"readonly", &vn_common_symbols::s_int32, 0, nullptr,
                     reg_setter<grafel_setonoff<&grafel::readonly>>(),
                     static_cast<long>(offsetof(grafel, readonly))});
    reg_add_attr(c, {"envelope", &vn_common_symbols::s_int32, 0, nullptr,
                     reg_setter<grafel_setonoff<&grafel::envelope>>(),
                     static_cast<long>(offsetof(grafel, envelope))});
    reg_add_attr(c, {"drawstyle", &vn_common_symbols::s_int32, 0, nullptr,
                     reg_setter<grafel_setdrawstyle>(), static_cast<long>(offsetof(grafel, drawstyle))});
    reg_add_attr(c, {"axes", &vn_common_symbols::s_int32, 0, nullptr,
                     reg_setter<grafel_setonoff<&grafel::axes>>(), static_cast<long>(offsetof(grafel, axes))});
    reg_add_attr(c, {"grid", &vn_common_symbols::s_int32, 0, nullptr,
                     reg_setter<grafel_setonoff<&grafel::grid>>(), static_cast<long>(offsetof(grafel, grid))});
    reg_add_attr(c, {"snap", &vn_common_symbols::s_int32, 0, nullptr, reg_setter<grafel_setsnap>(),
                     static_cast<long>(offsetof(grafel, snap))});
    // Has a getter as well as a setter, and no offset, because its value is not held in one field
    // that the host could read.
    reg_add_attr(c, {"overlay", &vn_common_symbols::s_sym, 0, &module_thunk<grafel_getoverlay>::call,
                     reg_setter<grafel_setoverlay>(), -1});
    // Needs every attribute in place, the engine's included, since the table names them all and
    // sets their properties by name.
    reg_add_attr_props(c, kAttrProps);
    store_legacydefaults(c);

    class_register(cs->s_box, c);
    // Set last, when the class is complete. grafel_new allocates from this pointer, so no view can
    // be made before this line has run.
    g_grafel_class = c;
}
