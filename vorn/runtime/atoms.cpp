// atoms.cpp: setting and reading atoms, atoms as text, and messages as a message box makes them.
#include "vorn/runtime/internal.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace vorn {

// Truncates toward zero, saturating at the ends of vn_int; NaN reads as 0.
vn_int float_to_int(double v) {
    // NaN has to go first, since it would fail both comparisons below and reach the cast.
    if (std::isnan(v)) return 0;
    // The literal has no exact double and rounds up to 2 to the power 63, the first value too
    // large for vn_int, so the test must include equality. A cast outside the range would be
    // undefined.
    if (v >= 9223372036854775807.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return (vn_int)v;
}

std::string atom_to_text(const vn_atom &a) {
    switch (a.a_type) {
        case VN_ATOM_INT: return std::to_string(a.a_w.w_long);
        case VN_ATOM_FLOAT: {
            char buf[64];
            // Six significant digits are kept: 0.1234567 gives "0.123457". A whole number such as
            // 3.0 prints as "3" and gets a dot, "3.", which tells it from the integer 3; "1e+20",
            // "inf" and "nan" stay as they are.
            std::snprintf(buf, sizeof buf, "%g", a.a_w.w_float);
            std::string s = buf;
            if (s.find_first_of(".e") == std::string::npos && s.find("inf") == std::string::npos &&
                s.find("nan") == std::string::npos)
                s += '.';
            return s;
        }
        case VN_ATOM_SYM: return a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
        case VN_ATOM_OBJ: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "<object %p>", (void *)a.a_w.w_obj);
            return buf;
        }
        default: return "";
    }
}

std::string atoms_to_text(long argc, const vn_atom *argv) {
    std::string out;
    for (long i = 0; argv && i < argc; ++i) {
        if (i) out += ' ';
        out += atom_to_text(argv[i]);
    }
    return out;
}

void message_from_atoms(const std::vector<vn_atom> &atoms, vn_symbol **sel, std::vector<vn_atom> &args) {
    vn_common_symbols &c = syms();
    // args is emptied before atoms is read, so the two must be different vectors.
    args.clear();
    if (atoms.empty()) {
        *sel = c.s_bang;
        return;
    }
    const vn_atom &first = atoms[0];
    // A leading symbol becomes the selector and is left out of the arguments: "set 1 2" gives set
    // with 1 and 2.
    if (first.a_type == VN_ATOM_SYM) {
        *sel = first.a_w.w_sym ? first.a_w.w_sym : c.s_nothing;
        args.assign(atoms.begin() + 1, atoms.end());
        return;
    }
    args = atoms;
    // Without a leading symbol the atoms all stay arguments: 5 gives int, 5. gives float, and "1
    // 2" or a single object gives list.
    if (atoms.size() == 1 && first.a_type == VN_ATOM_INT) *sel = c.s_int;
    else if (atoms.size() == 1 && first.a_type == VN_ATOM_FLOAT) *sel = c.s_float;
    else *sel = c.s_list;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

VN_EXPORT void atom_setlong(vn_atom *a, vn_int v) {
    if (!a) return;
    a->a_type = VN_ATOM_INT;
    a->a_w.w_long = v;
}
VN_EXPORT void atom_setfloat(vn_atom *a, double v) {
    if (!a) return;
    a->a_type = VN_ATOM_FLOAT;
    a->a_w.w_float = v;
}
VN_EXPORT void atom_setsym(vn_atom *a, vn_symbol *s) {
    if (!a) return;
    a->a_type = VN_ATOM_SYM;
    // A null symbol is replaced, so an atom set here has a symbol whose name can be read.
    a->a_w.w_sym = s ? s : syms().s_nothing;
}
VN_EXPORT void atom_setobj(vn_atom *a, vn_object *o) {
    if (!a) return;
    a->a_type = VN_ATOM_OBJ;
    a->a_w.w_obj = o;
}

VN_EXPORT vn_int atom_getlong(const vn_atom *a) {
    if (!a) return 0;
    if (a->a_type == VN_ATOM_INT) return a->a_w.w_long;
    // Floats lose their fraction toward zero: 2.9 gives 2 and -2.9 gives -2. Symbols and objects
    // read as 0.
    if (a->a_type == VN_ATOM_FLOAT) return float_to_int(a->a_w.w_float);
    return 0;
}
VN_EXPORT double atom_getfloat(const vn_atom *a) {
    if (!a) return 0;
    if (a->a_type == VN_ATOM_FLOAT) return a->a_w.w_float;
    if (a->a_type == VN_ATOM_INT) return (double)a->a_w.w_long;
    return 0;
}
VN_EXPORT vn_symbol *atom_getsym(const vn_atom *a) {
    if (a && a->a_type == VN_ATOM_SYM && a->a_w.w_sym) return a->a_w.w_sym;
    return syms().s_nothing;
}
VN_EXPORT vn_object *atom_getobj(const vn_atom *a) {
    return a && a->a_type == VN_ATOM_OBJ ? a->a_w.w_obj : nullptr;
}
VN_EXPORT long atom_gettype(const vn_atom *a) { return a ? a->a_type : VN_ATOM_NOTHING; }

VN_EXPORT vn_err atom_alloc_array(long minsize, long *argc, vn_atom **argv, char *alloc) {
    if (!argc || !argv || minsize < 0) return VN_ERR_BAD_ARG;
    // Set before any later return, so a caller that frees on this flag does not free its own list.
    if (alloc) *alloc = 0;
    // The caller's count is left as it is here, even when larger than minsize; a new list comes
    // zeroed, with the count set to its size.
    if (*argc >= minsize && *argv && *argc > 0) return VN_ERR_NONE;  // the caller's list has room
    // A request for 0 still gives one atom, so success always comes with a list.
    long n = minsize > 0 ? minsize : 1;
    // Tested before the multiplication below, which could otherwise overflow.
    if ((unsigned long)n > (unsigned long)LONG_MAX / sizeof(vn_atom)) return VN_ERR_OUT_OF_MEM;
    auto *list = reinterpret_cast<vn_atom *>(sysmem_newptrclear(n * (long)sizeof(vn_atom)));
    if (!list) return VN_ERR_OUT_OF_MEM;
    *argv = list;
    *argc = n;
    if (alloc) *alloc = 1;
    return VN_ERR_NONE;
}

VN_EXPORT vn_err atom_alloc(long *argc, vn_atom **argv, char *alloc) {
    return atom_alloc_array(1, argc, argv, alloc);
}

}  // extern "C"
