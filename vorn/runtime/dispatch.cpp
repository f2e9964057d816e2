// dispatch.cpp: messages by selector. Each method is called through the exact type of its
// argument form; typed arguments are converted on the stack, never on the heap.
#include "vorn/runtime/internal.h"

#include <climits>

namespace vorn {
namespace {

using FnNone = void (*)(vn_object *);
using FnL1 = void (*)(vn_object *, vn_int);
using FnL2 = void (*)(vn_object *, vn_int, vn_int);
using FnL3 = void (*)(vn_object *, vn_int, vn_int, vn_int);
using FnL4 = void (*)(vn_object *, vn_int, vn_int, vn_int, vn_int);
using FnF = void (*)(vn_object *, double);
using FnS = void (*)(vn_object *, vn_symbol *);
using FnG = void (*)(vn_object *, vn_symbol *, long, vn_atom *);

bool is_number(const vn_atom &a) { return a.a_type == VN_ATOM_INT || a.a_type == VN_ATOM_FLOAT; }

// i counts from 0 and the message from 1, so a bad argv[0] is reported as argument 1.
vn_err refuse(vn_object *x, vn_symbol *sel, long i, const char *want) {
    console_line(Level::error, x, "%s: argument %ld is not a %s", sel->s_name, i + 1, want);
    return VN_ERR_BAD_ARG;
}

// The kind recorded for the method picks the function type to cast to; calling through a type that
// differs from the method's own is undefined behaviour. Arguments are checked before the method
// runs, so a refused message has no partial effect.
vn_err call(vn_object *x, const Method &m, vn_symbol *sel, long argc, vn_atom *argv) {
    switch (m.kind) {
        case Kind::none: reinterpret_cast<FnNone>(m.fn)(x); return VN_ERR_NONE;
        case Kind::longs: {
            // Missing arguments stay 0 and surplus ones are ignored. With nlongs 3 and the atoms 5
            // and 2.7, v becomes 5, 2, 0, 0 and the method is called with 5, 2, 0.
            vn_int v[4] = {0, 0, 0, 0};
            for (long i = 0; i < m.nlongs && i < argc; ++i) {
                if (argv[i].a_type == VN_ATOM_INT) v[i] = argv[i].a_w.w_long;
                else if (argv[i].a_type == VN_ATOM_FLOAT) v[i] = float_to_int(argv[i].a_w.w_float);
                else return refuse(x, sel, i, "number");
            }
            switch (m.nlongs) {
                case 1: reinterpret_cast<FnL1>(m.fn)(x, v[0]); break;
                case 2: reinterpret_cast<FnL2>(m.fn)(x, v[0], v[1]); break;
                case 3: reinterpret_cast<FnL3>(m.fn)(x, v[0], v[1], v[2]); break;
                default: reinterpret_cast<FnL4>(m.fn)(x, v[0], v[1], v[2], v[3]); break;
            }
            return VN_ERR_NONE;
        }
        case Kind::flt: {
            double v = 0;
            if (argc > 0) {
                if (!is_number(argv[0])) return refuse(x, sel, 0, "number");
                v = atom_getfloat(&argv[0]);
            }
            reinterpret_cast<FnF>(m.fn)(x, v);
            return VN_ERR_NONE;
        }
        case Kind::sym: {
            // Without an argument the method gets the s_nothing symbol, not a null pointer.
            vn_symbol *s = syms().s_nothing;
            if (argc > 0) {
                if (argv[0].a_type != VN_ATOM_SYM) return refuse(x, sel, 0, "symbol");
                s = atom_getsym(&argv[0]);
            }
            reinterpret_cast<FnS>(m.fn)(x, s);
            return VN_ERR_NONE;
        }
        case Kind::gimme:
            // The atoms are passed on uncopied, so what the method writes into them is seen by the
            // sender.
            reinterpret_cast<FnG>(m.fn)(x, sel, argc, argc > 0 ? argv : nullptr);
            return VN_ERR_NONE;
        case Kind::cant: break;
    }
    return VN_ERR_NOT_FOUND;
}

// A method of Kind::cant counts as absent, which lets dispatch_live go on to the number
// conversions and the catchall.
const Method *typed(const vn_class *c, vn_symbol *sel) {
    const Method *m = c->methods.find(sel);
    return m && m->kind != Kind::cant ? m : nullptr;
}

}  // namespace

vn_err dispatch(vn_object *x, vn_symbol *sel, long argc, vn_atom *argv) {
    if (!object_is_live(x)) return VN_ERR_INVALID_PTR;
    return dispatch_live(x, sel, argc, argv);
}

vn_err dispatch_live(vn_object *x, vn_symbol *sel, long argc, vn_atom *argv) {
    // False means nothing was called, so carrying on below cannot deliver the message twice.
    if (dispatch_int_fast(x, sel, argc, argv)) return VN_ERR_NONE;
    vn_common_symbols &cs = syms();
    // From here on sel is not null, which the lookups and the error text's s_name rely on.
    if (!sel) sel = cs.s_nothing;
    // An argument count that does not fit argv is treated as no arguments, not as an error. This
    // also keeps the range that delivery_capture copies valid.
    if (argc < 0 || (argc > 0 && !argv)) argc = 0;
    // Stays open until this function returns, so a method or catchall called below can capture its
    // own delivery.
    DeliveryScope delivering(Delivered::method, x, sel, argc, argv);
    vn_class *c = x->o_class;
    if (const Method *m = typed(c, sel)) return call(x, *m, sel, argc, argv);
    // An int to an object that takes only floats is widened (and the reverse truncated); a
    // list of one number goes to whichever of the two the object has.
    if (sel == cs.s_int || sel == cs.s_float || (sel == cs.s_list && argc == 1 && is_number(argv[0]))) {
        // The alternatives are tried in order, and a null ends the list. A float 2.7 to an object
        // whose only number method takes one integer tries int and arrives as 2; a list of one
        // number tries int, then float. The method is given the alternative selector, not the one
        // sent.
        vn_symbol *order[2] = {cs.s_int, cs.s_float};
        if (sel == cs.s_int) order[0] = cs.s_float, order[1] = nullptr;
        else if (sel == cs.s_float) order[0] = cs.s_int, order[1] = nullptr;
        for (vn_symbol *alt : order)
            if (const Method *m = alt ? typed(c, alt) : nullptr) return call(x, *m, alt, argc, argv);
    }
    // Reached only when neither the selector nor a number alternative has a callable method.
    if (c->catchall) {
        reinterpret_cast<FnG>(c->catchall)(x, sel, argc, argc > 0 ? argv : nullptr);
        return VN_ERR_NONE;
    }
    console_line(Level::error, x, "doesn't understand \"%s\"", sel->s_name);
    return VN_ERR_NOT_FOUND;
}

namespace {
// The innermost delivery in progress; outer links it to those around it, as a stack of local
// objects.
DeliveryScope *g_delivering = nullptr;
}  // namespace

// Only the argv pointer is kept, so the atoms must stay valid for the life of the scope. Scopes
// must end in the reverse order of their making, as locals do, or the destructor would restore the
// wrong one.
DeliveryScope::DeliveryScope(Delivered kind, vn_object *x, vn_symbol *sel, long argc, const vn_atom *argv,
                             vn_defer_fn fn)
    : kind(kind), x(x), sel(sel), argc(argc), argv(argv), fn(fn), outer(g_delivering) {
    g_delivering = this;
}
DeliveryScope::~DeliveryScope() { g_delivering = outer; }

bool delivery_capture(Redelivery &out) {
    const DeliveryScope *d = g_delivering;
    // The receiver may have been freed by its own method while the delivery is still in progress.
    if (!d || !object_is_live(d->x)) return false;
    out.kind = d->kind;
    out.x = d->x;
    out.serial = host_of(d->x)->serial;
    out.sel = d->sel;
    // The atoms belong to whoever sent the message and may be gone by the time of redelivery, so
    // they are copied.
    out.args.assign(d->argv, d->argv + d->argc);
    out.fn = d->fn;
    return true;
}

bool redeliver(const Redelivery &r) {
    // The serial must still match, so that neither a freed object, whose serial reads as 0, nor a
    // newer one at the same address gets the message.
    if (!r.x || object_serial(r.x) != r.serial) return false;
    ActingScope acting(r.x);
    std::vector<vn_atom> args = r.args;  // a method may write into its arguments
    vn_atom *argv = args.empty() ? nullptr : args.data();
    switch (r.kind) {
        // The command's state is asked again now, since it may have changed after the capture; any
        // answer but 1 means it is not run.
        case Delivered::command: return command_enabled(r.x, r.sel) == 1 && command_run(r.x, r.sel, nullptr);
        case Delivered::deferred: {
            // Opened here because the function is called directly; for a method, dispatch_live
            // opens the scope itself.
            DeliveryScope delivering(Delivered::deferred, r.x, r.sel, (long)args.size(), argv, r.fn);
            r.fn(r.x, r.sel, (long)args.size(), argv);
            return true;
        }
        // True says that the message was sent, not that it was understood: the error from
        // dispatch_live is dropped.
        case Delivered::method: dispatch_live(r.x, r.sel, (long)args.size(), argv); return true;
    }
    return false;
}

uint64_t object_serial(vn_object *x) { return object_is_live(x) ? host_of(x)->serial : 0; }

void class_set_catchall(vn_class *c, vn_method gimme) {
    if (c) c->catchall = gimme;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

// Looks the selector up without the filter in typed, so a Kind::cant method is returned too. The
// caller must know the real signature before calling it.
VN_EXPORT vn_method object_getmethod(vn_object *x, vn_symbol *sel) {
    if (!x || !x->o_class || !sel) return nullptr;
    const Method *m = x->o_class->methods.find(sel);
    return m ? m->fn : nullptr;
}

VN_EXPORT vn_err object_method_typed(vn_object *x, vn_symbol *sel, long argc, vn_atom *argv, vn_atom *rv) {
    // The methods called by dispatch return nothing, so rv holds VN_ATOM_NOTHING on success as
    // well as on failure.
    if (rv) rv->a_type = VN_ATOM_NOTHING, rv->a_w.w_long = 0;
    return dispatch(x, sel, argc, argv);
}

VN_EXPORT vn_err object_method_long(vn_object *x, vn_symbol *sel, vn_int v, vn_atom *rv) {
    vn_atom a;
    atom_setlong(&a, v);
    return object_method_typed(x, sel, 1, &a, rv);
}

VN_EXPORT vn_err object_method_float(vn_object *x, vn_symbol *sel, double v, vn_atom *rv) {
    vn_atom a;
    atom_setfloat(&a, v);
    return object_method_typed(x, sel, 1, &a, rv);
}

VN_EXPORT vn_err object_method_sym(vn_object *x, vn_symbol *sel, vn_symbol *v, vn_atom *rv) {
    vn_atom a;
    atom_setsym(&a, v);
    return object_method_typed(x, sel, 1, &a, rv);
}

// Joins all parsed messages into one list: messages of 2 and 3 atoms give an argc of 5. A null
// text reads as empty, which succeeds with 0 and null. The outputs are written only on success,
// and the caller releases the list with sysmem_freeptr.
VN_EXPORT vn_err atom_setparse(long *argc, vn_atom **argv, const char *text) {
    if (!argc || !argv) return VN_ERR_BAD_ARG;
    std::vector<std::vector<vn_atom>> msgs;
    const char *t = text ? text : "";
    if (!parse_atoms(t, std::strlen(t), msgs, nullptr)) return VN_ERR_FORMAT;
    size_t n = 0;
    for (auto &m : msgs) n += m.size();
    vn_atom *list = nullptr;
    if (n) {
        // Keeps the byte count within a long, the type in which the size is passed to
        // sysmem_newptr.
        if (n > (size_t)(LONG_MAX / (long)sizeof(vn_atom))) return VN_ERR_OUT_OF_MEM;
        list = reinterpret_cast<vn_atom *>(sysmem_newptr((long)(n * sizeof(vn_atom))));
        if (!list) return VN_ERR_OUT_OF_MEM;
        size_t i = 0;
        for (auto &m : msgs)
            for (const vn_atom &a : m) list[i++] = a;
    }
    *argc = (long)n;
    *argv = list;
    return VN_ERR_NONE;
}

VN_EXPORT vn_err object_method_parse(vn_object *x, vn_symbol *sel, const char *text, vn_atom *rv) {
    // Set here as well because a parse error returns before object_method_typed can do it.
    if (rv) rv->a_type = VN_ATOM_NOTHING, rv->a_w.w_long = 0;
    long argc = 0;
    vn_atom *argv = nullptr;
    if (vn_err e = atom_setparse(&argc, &argv, text); e != VN_ERR_NONE) return e;
    vn_err e = object_method_typed(x, sel, argc, argv, rv);
    // The list lives only for the call, so a method that wants its arguments later must copy them.
    sysmem_freeptr(argv);
    return e;
}

}  // extern "C"
