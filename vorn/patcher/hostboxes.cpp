// hostboxes.cpp: print and receive, the host's own box classes.
#include "vorn/patcher/hostboxes.h"

#include <climits>
#include <cstdio>
#include <string>

namespace vorn {
namespace {

// Makes and registers two box classes: one writes each message it gets as a labelled line on
// standard output, the other passes what it gets out of its outlet. hostboxes_setup fills the two
// class pointers, which the creators then allocate from, so it has to run before either box is
// made. A receive box is reached through its name: the creator puts the box in the symbol's
// s_thing, and the freer takes it out again. Printers are also made from code by printer_new,
// which takes the same path as a typed box.
vn_class *g_print_class = nullptr;
vn_class *g_receive_class = nullptr;

// [SECTION] print

struct print_rec {
    // Comes first in the record, so that a vn_object pointer and a print_rec pointer can be cast
    // to each other.
    vn_object ob;
    vn_symbol *label;
};

void print_line(print_rec *x, const std::string &text) {
    std::printf("%s: %s\n", x->label->s_name, text.c_str());
}

void *print_new(vn_symbol *, long argc, vn_atom *argv) {
    auto *x = reinterpret_cast<print_rec *>(object_alloc(g_print_class));
    if (!x) return nullptr;
    // The label goes through text, so a number serves too: `print 5` starts its lines with "5: ".
    // Arguments after the first are ignored.
    x->label = argc > 0 ? gensym(atom_to_text(argv[0]).c_str()) : gensym("print");
    return x;
}

void print_bang(vn_object *x) { print_line(reinterpret_cast<print_rec *>(x), "bang"); }
void print_int(vn_object *x, vn_int v) {
    vn_atom a;
    // Wrapped in an atom so that a lone number is written by the same atom_to_text as other atoms.
    atom_setlong(&a, v);
    print_line(reinterpret_cast<print_rec *>(x), atom_to_text(a));
}
void print_float(vn_object *x, double v) {
    vn_atom a;
    atom_setfloat(&a, v);
    print_line(reinterpret_cast<print_rec *>(x), atom_to_text(a));
}
// A list shows its atoms alone; any other message shows its selector first.
void print_list(vn_object *x, vn_symbol *, long argc, vn_atom *argv) {
    print_line(reinterpret_cast<print_rec *>(x), atoms_to_text(argc, argv));
}
void print_anything(vn_object *x, vn_symbol *sel, long argc, vn_atom *argv) {
    std::string text = sel->s_name;
    // The space is added only with arguments: "set" with 1 2 prints "set 1 2", "set" alone has no
    // trailing space.
    if (argc > 0) text += " " + atoms_to_text(argc, argv);
    print_line(reinterpret_cast<print_rec *>(x), text);
}

// [SECTION] receive

struct receive_rec {
    vn_object ob;
    vn_symbol *name;  // null when the box holds no name
    vn_outlet *out;
};

void *receive_new(vn_symbol *, long argc, vn_atom *argv) {
    auto *x = reinterpret_cast<receive_rec *>(object_alloc(g_receive_class));
    if (!x) return nullptr;
    x->out = outlet_new(&x->ob, nullptr);
    if (!x->out) {
        object_free(x);
        return nullptr;
    }
    if (argc < 1) {
        object_error(&x->ob, "receive: needs a name");
        return x;
    }
    vn_symbol *name = gensym(atom_to_text(argv[0]).c_str());
    // A symbol has one s_thing, so the first holder keeps the name, whatever kind of object it is.
    // A second `receive foo` is still created, with its outlet, but reports the error and is not
    // reached by that name.
    if (name->s_thing) {
        object_error(&x->ob, "receive: %s is already bound", name->s_name);
        return x;
    }
    name->s_thing = &x->ob;
    // Recorded only after binding, as receive_free goes by it to decide whether there is a name to
    // release.
    x->name = name;
    return x;
}

void receive_free(vn_object *o) {
    auto *x = reinterpret_cast<receive_rec *>(o);
    // Someone may have taken the name over since; leave their binding alone.
    if (x->name && x->name->s_thing == o) x->name->s_thing = nullptr;
}

// An output carries at most SHRT_MAX atoms; a longer message is cut, and the console says so.
short short_count(vn_object *x, vn_symbol *sel, long argc) {
    // With a 16-bit short the limit is 32767: of 40000 atoms the first 32767 go out and the rest
    // are dropped.
    if (argc <= SHRT_MAX) return (short)argc;
    object_warn(x, "%s: %ld atoms cut to the %d an output can carry", sel->s_name, argc, SHRT_MAX);
    return SHRT_MAX;
}

void receive_bang(vn_object *x) { outlet_bang(reinterpret_cast<receive_rec *>(x)->out); }
void receive_int(vn_object *x, vn_int v) { outlet_int(reinterpret_cast<receive_rec *>(x)->out, v); }
void receive_float(vn_object *x, double v) {
    outlet_float(reinterpret_cast<receive_rec *>(x)->out, v);
}
void receive_list(vn_object *x, vn_symbol *sel, long argc, vn_atom *argv) {
    outlet_list(reinterpret_cast<receive_rec *>(x)->out, sel, short_count(x, sel, argc), argv);
}
void receive_anything(vn_object *x, vn_symbol *sel, long argc, vn_atom *argv) {
    outlet_anything(reinterpret_cast<receive_rec *>(x)->out, sel, short_count(x, sel, argc), argv);
}

// The cast drops the handler's parameter types, so the compiler cannot check them against the
// VN_ARG_ types registered beside it; change both together.
template <class F>
vn_method as_method(F f) {
    return reinterpret_cast<vn_method>(f);
}

}  // namespace

void hostboxes_setup() {
    vn_symbol *box = common_symbols_gettable()->s_box;

    g_print_class = class_make("print", print_new, nullptr, sizeof(print_rec));
    class_addmethod(g_print_class, as_method(print_bang), "bang", VN_ARG_END);
    class_addmethod(g_print_class, as_method(print_int), "int", VN_ARG_LONG, VN_ARG_END);
    class_addmethod(g_print_class, as_method(print_float), "float", VN_ARG_FLOAT, VN_ARG_END);
    class_addmethod(g_print_class, as_method(print_list), "list", VN_ARG_GIMME, VN_ARG_END);
    class_addmethod(g_print_class, as_method(print_anything), "anything", VN_ARG_GIMME, VN_ARG_END);
    // Host boxes take every other selector too, as a message box's word followed by atoms.
    class_set_catchall(g_print_class, as_method(print_anything));
    class_register(box, g_print_class);

    g_receive_class = class_make("receive", receive_new, receive_free, sizeof(receive_rec));
    class_addmethod(g_receive_class, as_method(receive_bang), "bang", VN_ARG_END);
    class_addmethod(g_receive_class, as_method(receive_int), "int", VN_ARG_LONG, VN_ARG_END);
    class_addmethod(g_receive_class, as_method(receive_float), "float", VN_ARG_FLOAT, VN_ARG_END);
    class_addmethod(g_receive_class, as_method(receive_list), "list", VN_ARG_GIMME, VN_ARG_END);
    class_addmethod(g_receive_class, as_method(receive_anything), "anything", VN_ARG_GIMME,
                    VN_ARG_END);
    class_set_catchall(g_receive_class, as_method(receive_anything));
    class_register(box, g_receive_class);
}

vn_object *printer_new(const std::string &label) {
    vn_atom a;
    // The label becomes the one creation argument, which print_new reads as if typed. box_watch
    // passes labels such as "name.0", one for each outlet, and stops at a null result.
    atom_setsym(&a, gensym(label.c_str()));
    return object_new_typed(common_symbols_gettable()->s_box, gensym("print"), 1, &a);
}

}  // namespace vorn
