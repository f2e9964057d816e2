// Arbitrary sequences of pointer events (inside the box and far outside it, with and without
// the modifier), keys (the tools', digits typed into the view, Return, Escape, Backspace and
// the arrows), tool changes, zoom and offset messages, the operations on the selection, undo
// and redo, and the commands of an editor window on another table, to a view whose table is
// resized and rebound in between. Beside what the sanitizers catch (a write outside the
// table above all), the view's own rules must hold after every event: zoom never below 1, a
// tool from 0 to 3, a zoom-back stack within its depth and a typed number within its field.
#include "fuzz/fuzz_common.h"

#include "table/table.h"
#include "table/tablewindow.h"
#include "view/grafel.h"
#include "vorn/patcher/patcher.h"
#include "vorn/patcher/views.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using pointer_fn = void (*)(vn_object *, vn_object *, vn_point, long);
using key_fn = long (*)(vn_object *, vn_object *, long, long, long);
using keyfilter_fn = long (*)(vn_object *, vn_object *, long *, long *, long *);

const char *const kPointer[] = {"mousedown", "mousedrag", "mouseup", "mousemove", "mouseenter",
                                "mouseleave"};
const char *const kMessages[] = {"penciltool", "selecttool", "linetool", "handtool", "zoom_in",
                                 "zoom_out", "zoom_x_in", "zoom_x_out", "zoom_y_in",
                                 "zoom_y_out", "offset", "clear", "const", "set", "refer",
                                 "reverse", "rotate", "shift", "scale", "quantize", "fill",
                                 "invert", "normalize", "randomize", "ramp", "smooth",
                                 "setvalues", "zoomselection", "zoomfit", "zoomback", "undo",
                                 "redo"};
// Keys as a window gives them: a key code and its text character (0 for the arrows).
struct key {
    long code, character;
};
const key kKeys[] = {{'-', '-'}, {'=', '='}, {'b', 'b'}, {'B', 'B'}, {'m', 'm'}, {'M', 'M'},
                     {'u', 'u'}, {'U', 'U'}, {'h', 'h'}, {'H', 'H'}, {'x', 'x'}, {' ', ' '},
                     {'0', '0'}, {'7', '7'}, {'9', '9'}, {13, 13}, {27, 27}, {8, 8}, {127, 127},
                     {VN_KEY_UP, 0}, {VN_KEY_DOWN, 0}, {VN_KEY_LEFT, 0}, {VN_KEY_RIGHT, 0}};
// The editor window's commands, run as its menu would (only when enabled).
const char *const kCommands[] = {"cut", "copy", "paste", "clr", "selectall", "penciltool",
                                 "selecttool", "zoomin", "zoomout", "undo", "redo",
                                 "zoomselection", "zoomfit", "zoomback", "reverse", "rotate",
                                 "invert", "normalize", "randomize", "ramp", "smooth"};
const char *const kNames[] = {"", "fv_a", "fv_b"};

double coordinate(fuzz_reader &r) {
    switch (r.byte() % 8) {
    case 0: return -1e9;
    case 1: return 1e9;
    case 2: return std::numeric_limits<double>::quiet_NaN();
    case 3: return std::numeric_limits<double>::infinity();
    default: return double(r.byte()) - 20.0;  // mostly within the 160 by 145 box
    }
}

vorn::Box *typed(vorn::Patcher *p, const std::string &name, const std::string &text) {
    std::vector<std::vector<vn_atom>> msgs;
    std::string error;
    if (!vorn::text_to_messages(text, msgs, &error) || msgs.empty()) return nullptr;
    return vorn::box_new_text(p, name, msgs[0], &error);
}

void check(const grafel *x) {
    if (!(x->zoomx >= 1.0) || !(x->zoomy >= 1.0)) std::abort();
    if (x->tool < 0 || x->tool > 3) std::abort();
    const tabledata *d = x->t.store;
    if (!d || d->size < 1) std::abort();
    if (x->zoomcount < 0 || x->zoomcount > GRAFEL_ZOOM_BACK) std::abort();
    if (std::strlen(x->entry) > size_t(GRAFEL_ENTRY_CHARS)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool hosted = (vorn::patcher_setup(), true);  // patchers before the module
    (void)hosted;
    fuzz_setup();
    static vorn::Patcher *patcher = vorn::patcher_new();
    fuzz_reader r{data, size};
    vorn::Box *view = typed(patcher, "v", "grafel @name fv_a @size 16");
    vorn::Box *table = typed(patcher, "t", "table fv_b @size 8");
    if (!view || !table) std::abort();
    vn_object *v = view->inner;
    auto *x = reinterpret_cast<grafel *>(v);
    vn_object *pv = vorn::patcher_firstview(patcher);
    for (int steps = 0; !r.empty() && steps < 96; steps++) {
        uint8_t op = r.byte();
        if (op < 120) {
            double px = coordinate(r), py = coordinate(r);
            long mods = (r.byte() & 1) ? VN_MOD_SHIFT : 0;
            auto f = reinterpret_cast<pointer_fn>(object_getmethod(v, gensym(kPointer[op % 6])));
            f(v, pv, vn_point{px, py}, mods);
        } else if (op < 150) {
            const key &k = kKeys[r.byte() % (sizeof kKeys / sizeof *kKeys)];
            long code = k.code, mods = (r.byte() & 1) ? VN_MOD_SHIFT : 0, ch = k.character;
            auto filter = reinterpret_cast<keyfilter_fn>(object_getmethod(v, gensym("keyfilter")));
            auto key = reinterpret_cast<key_fn>(object_getmethod(v, gensym("key")));
            if (filter(v, pv, &code, &mods, &ch) == 0) key(v, pv, code, mods, ch);
        } else if (op < 200) {
            const char *sel = kMessages[op % (sizeof kMessages / sizeof *kMessages)];
            std::vector<vn_atom> a(2);
            atom_setfloat(&a[0], double(int8_t(r.byte())) / 50.0);
            atom_setfloat(&a[1], double(int8_t(r.byte())) / 50.0);
            long argc = r.byte() % 3;
            if (!std::string(sel).compare("refer")) {
                atom_setsym(&a[0], gensym(kNames[r.byte() % 3]));
                argc = 1;
            } else if (!std::string(sel).compare("set") || !std::string(sel).compare("const")) {
                atom_setlong(&a[0], int8_t(r.byte()));
                atom_setlong(&a[1], int8_t(r.byte()));
            } else if (r.byte() & 1) {
                // An operation's number at any size, the ends of int32 and beyond among them.
                atom_setlong(&a[0], static_cast<vn_int>(static_cast<int64_t>(r.bytes(8))));
            }
            vorn::object_send(v, 0, gensym(sel), argc, a.data());
        } else if (op < 205) {
            // The editor of the other table, opened the first time (after the message returns).
            auto *box = reinterpret_cast<struct table *>(table->inner);
            if (!box->editor) {
                vorn::object_send(table->inner, 0, gensym("open"), 0, nullptr);
                vorn::run_deferred();
            }
            auto *w = box->editor ? reinterpret_cast<tablewindow *>(box->editor) : nullptr;
            if (w && w->patcherview)
                vorn::view_command_run(w->patcherview,
                                       gensym(kCommands[r.byte() % (sizeof kCommands / sizeof *kCommands)]));
        } else if (op < 215) {
            // The table shrinks or grows under the pointer, through the view or another box.
            vn_object *who = (op & 1) ? v : table->inner;
            object_attr_setlong(who, gensym("size"), 1 + r.byte() % 40);
        } else if (op < 225) {
            object_attr_setsym(v, gensym("name"), gensym(kNames[r.byte() % 3]));
        } else if (op < 235) {
            object_attr_setlong(v, gensym("tool"), int8_t(r.byte()) % 6);
        } else if (op < 245) {
            object_attr_setlong(v, gensym((op & 1) ? "signed" : "range"), r.byte() % 300);
        } else {
            object_attr_setlong(v, gensym("notename"), r.byte() & 1);
        }
        check(x);
        vorn::run_deferred();
        if (op % 32 == 0) vorn::advance(600);
    }
    vorn::box_free(view);
    vorn::box_free(table);
    vorn::run_deferred();
    return 0;
}
