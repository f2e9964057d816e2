// script_boxes.cpp: the script commands of boxes and messages: making, sending, cords, attributes,
// and the time messages take.
#include "vorn/app/commands.h"

#include "vorn/patcher/views.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorn {
namespace {

void send_into(Line &l, Box *b, long inlet, const std::vector<vn_atom> &atoms) {
    vn_symbol *sel = nullptr;
    std::vector<vn_atom> args;
    message_from_atoms(atoms, &sel, args);
    if (!sel) return l.error("%s: no message", l.command.c_str());
    ActingScope acting(b->inner);  // what the box makes meanwhile (a window) is its own
    object_send(b->inner, inlet, sel, (long)args.size(), args.data());
}

void connect_or_not(Line &l, bool on) {
    if (l.args.size() != 4) return l.usage();
    Box *a = l.box(0);
    if (!a) return;
    Box *b = l.box(2);
    long k, n;
    if (!b || !l.integer(1, k) || !l.integer(3, n)) return;
    std::string an = l.text(0), bn = l.text(2);
    if (k < 0 || k >= object_outlet_count(a->inner))
        return l.error("%s has no outlet %ld", an.c_str(), k);
    if (n < 0 || n >= object_inlet_count(b->inner))
        return l.error("%s has no inlet %ld", bn.c_str(), n);
    if (on) {
        vn_err e = box_connect(a, k, b, n);
        if (e == VN_ERR_DUPLICATE)
            l.error("%s %ld is already connected to %s %ld", an.c_str(), k, bn.c_str(), n);
        else if (e != VN_ERR_NONE)
            l.error("cannot connect %s %ld to %s %ld (%d)", an.c_str(), k, bn.c_str(), n, (int)e);
    } else if (box_disconnect(a, k, b, n) != VN_ERR_NONE) {
        l.error("%s %ld is not connected to %s %ld", an.c_str(), k, bn.c_str(), n);
    }
}

// patching_rect belongs to the box, not to what its creator made.
bool box_rect_attr(Line &l, Box *b, vn_symbol *attr) {
    if (std::strcmp(attr->s_name, "patching_rect") != 0) return false;
    if (l.args.size() == 2) {
        std::vector<vn_atom> v(4);
        rect_to_atoms(b->rect, v.data());
        print_line(l.text(0) + ".patching_rect", v);
        return true;
    }
    double v[4];
    if (l.args.size() != 6) {
        l.error("attr %s patching_rect: needs four numbers", l.text(0).c_str());
        return true;
    }
    for (size_t i = 0; i < 4; i++) {
        if (!l.number(i + 2, v[i])) return true;
        // A patcher file has no text for an infinite coordinate: it would not come back.
        if (!std::isfinite(v[i])) {
            l.error("attr %s patching_rect: %s is not a finite number", l.text(0).c_str(), l.text(i + 2).c_str());
            return true;
        }
    }
    if (v[2] < 0 || v[3] < 0) {
        l.error("attr %s patching_rect: a width or height below 0 draws nowhere", l.text(0).c_str());
        return true;
    }
    // A UI box hears of it as of any attribute of its own, and may change the size ("oksize").
    vn_atom a[4];
    rect_to_atoms(vn_rect{v[0], v[1], v[2], v[3]}, a);
    if (box_is_ui(b)) object_attr_setvalueof(b->inner, attr, 4, a);
    else box_set_rect(b, vn_rect{v[0], v[1], v[2], v[3]});
    return true;
}

vn_err attr_value(Box *b, vn_symbol *attr, std::vector<vn_atom> &v) {
    long argc = 0;
    vn_atom *argv = nullptr;
    vn_err e = object_attr_getvalueof(b->inner, attr, &argc, &argv);
    if (e == VN_ERR_NONE && argv && argc > 0) v.assign(argv, argv + argc);
    if (argv) sysmem_freeptr(argv);
    return e;
}

// Every attribute the box shows, as `attr NAME ATTR` prints each: the box's patching_rect
// first when the host keeps it for the box, then what the class shows in the order of
// registration, leaving out what cannot be read.
void list_attrs(const std::string &name, Box *b) {
    vn_class *c = object_class(b->inner);
    std::vector<vn_symbol *> attrs = shown_attrs(c);
    vn_symbol *rect = gensym("patching_rect");
    if (std::find(attrs.begin(), attrs.end(), rect) == attrs.end()) {
        std::vector<vn_atom> v(4);
        rect_to_atoms(b->rect, v.data());
        print_line(name + ".patching_rect", v);
    }
    for (vn_symbol *attr : attrs) {
        if (class_attr_flags(c, attr) & (VN_ATTR_GET_OPAQUE | VN_ATTR_GET_OPAQUE_USER)) continue;
        std::vector<vn_atom> v;
        if (attr_value(b, attr, v) == VN_ERR_NONE) print_line(name + "." + attr->s_name, v);
    }
}

}  // namespace

void cmd_new(Line &l) {
    if (l.args.size() < 2) return l.usage();
    std::string name = l.text(0), error;
    Patcher *p = patcher_current();
    if (patcher_find(p, name)) return l.error("the name \"%s\" is already in use", name.c_str());
    if (!box_new_text(p, name, l.from(1), &error)) l.error("new %s: %s", name.c_str(), error.c_str());
}

void cmd_send(Line &l) {
    if (l.args.size() < 2) return l.usage();
    if (Box *b = l.box(0)) send_into(l, b, 0, l.from(1));
}

void cmd_in(Line &l) {
    if (l.args.size() < 3) return l.usage();
    Box *b = l.box(0);
    long n;
    if (!b || !l.integer(1, n)) return;
    if (n < 0 || n >= object_inlet_count(b->inner))
        return l.error("%s has no inlet %ld", l.text(0).c_str(), n);
    send_into(l, b, n, l.from(2));
}

void cmd_watch(Line &l) {
    if (l.args.size() != 1) return l.usage();
    if (Box *b = l.box(0)) box_watch(b);
}

void cmd_connect(Line &l) { connect_or_not(l, true); }
void cmd_disconnect(Line &l) { connect_or_not(l, false); }

void cmd_delete(Line &l) {
    if (l.args.size() != 1) return l.usage();
    if (Box *b = l.box(0)) box_free(b);
}

void cmd_attr(Line &l) {
    if (l.args.empty()) return l.usage();
    Box *b = l.box(0);
    if (!b) return;
    if (l.args.size() == 1) return list_attrs(l.text(0), b);
    std::string name = l.text(0), an = l.text(1);
    vn_symbol *attr = gensym(an.c_str());
    // patching_rect belongs to the box, whatever its class: the host checks what is asked.
    if (box_rect_attr(l, b, attr)) return;
    long flags = class_attr_flags(object_class(b->inner), attr);
    if (flags < 0) return l.error("%s has no attribute \"%s\"", name.c_str(), an.c_str());
    if (l.args.size() == 2) {
        if (flags & (VN_ATTR_GET_OPAQUE | VN_ATTR_GET_OPAQUE_USER))
            return l.error("attribute \"%s\" of %s is not readable", an.c_str(), name.c_str());
        std::vector<vn_atom> v;
        vn_err e = attr_value(b, attr, v);
        if (e == VN_ERR_NOT_FOUND) return l.error("%s has no attribute \"%s\"", name.c_str(), an.c_str());
        if (e != VN_ERR_NONE)
            return l.error("attribute \"%s\" of %s is not readable", an.c_str(), name.c_str());
        return print_line(name + "." + an, v);
    }
    if (flags & (VN_ATTR_SET_OPAQUE | VN_ATTR_SET_OPAQUE_USER))
        return l.error("attribute \"%s\" of %s is not writable", an.c_str(), name.c_str());
    std::vector<vn_atom> v = l.from(2);
    // A setter's own refusal is the object's to report; the host adds nothing.
    if (object_attr_setvalueof(b->inner, attr, (long)v.size(), v.data()) == VN_ERR_NOT_FOUND)
        l.error("%s has no attribute \"%s\"", name.c_str(), an.c_str());
}

void cmd_advance(Line &l) {
    double ms;
    if (l.args.size() != 1) return l.usage();
    if (!l.number(0, ms)) return;
    if (!(ms >= 0) || std::isinf(ms)) return l.error("advance: %s is not a time from now", l.text(0).c_str());
    // Past the largest double the clock would read infinity, and every later clock with it.
    if (std::isinf(now() + ms)) return l.error("advance: %s takes the time past its end", l.text(0).c_str());
    if (l.script.wait) l.script.wait(ms);
    else advance(ms);
}

void cmd_time(Line &l) {
    if (!l.args.empty()) return l.usage();
    // Milliseconds to the microsecond, without trailing zeros: %g would turn long runs into
    // exponents. The largest double takes 309 digits before the point.
    char buf[320];
    std::snprintf(buf, sizeof buf, "%.3f", now());
    std::string t = buf;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    std::printf("time: %s\n", t.c_str());
}

}  // namespace vorn
