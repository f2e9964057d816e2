// support.cpp: the host tests' console capture and probe classes.
#include "tests/host/support.h"

#include <cstdarg>
#include <cstdio>

// Gives host tests two ways to see what the runtime does. A ConsoleCapture gathers formatted
// console lines through the sink it installs, and probe objects turn a message that reaches a
// logging handler into one line of text in this vector. The class functions register those
// handlers under different argument forms, probe_new makes the objects, and the A overloads build
// atoms to send. The log is shared by all probes and nothing here empties it, so a test must clear
// it before counting entries.
std::vector<std::string> g_log;

ConsoleCapture::ConsoleCapture() {
    // The sink keeps a pointer to this object, so a capture must not be copied or moved while it
    // is installed.
    vorn::console_set_sink([this](const vorn::ConsoleLine &l) { lines.push_back(vorn::format_line(l)); });
}
// An empty sink goes in, not the one set before, so an inner capture would also end the outer one;
// use one at a time.
ConsoleCapture::~ConsoleCapture() { vorn::console_set_sink({}); }
bool ConsoleCapture::has(const std::string &line) const {
    for (auto &l : lines)
        if (l == line) return true;
    return false;
}
std::string ConsoleCapture::all() const {
    std::string s;
    for (auto &l : lines) s += l + "\n";
    return s;
}

namespace {

void logf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void logf(const char *fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    // Longer text is cut to 511 characters and a NUL, so an entry cannot overrun the buffer.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    g_log.push_back(buf);
}

void p_bang(vn_object *) { logf("bang"); }
void p_int(vn_object *, vn_int a) { logf("int %lld", (long long)a); }
void p_l1(vn_object *, vn_int a) { logf("l1 %lld", (long long)a); }
void p_l2(vn_object *, vn_int a, vn_int b) { logf("l2 %lld %lld", (long long)a, (long long)b); }
void p_l4(vn_object *, vn_int a, vn_int b, vn_int c, vn_int d) {
    logf("l4 %lld %lld %lld %lld", (long long)a, (long long)b, (long long)c, (long long)d);
}
void p_float(vn_object *, double v) { logf("float %g", v); }
void p_f(vn_object *, double v) { logf("f %g", v); }
void p_s(vn_object *, vn_symbol *s) { logf("s [%s]", s->s_name); }
void p_ds(vn_object *, vn_symbol *s) { logf("ds [%s]", s->s_name); }
void p_g(vn_object *, vn_symbol *sel, long argc, vn_atom *argv) {
    logf("g %s %ld [%s]", sel->s_name, argc, vorn::atoms_to_text(argc, argv).c_str());
}
long p_c(vn_object *, long v) { return v * 2; }
void p_in1(vn_object *, vn_int a) { logf("in1 %lld", (long long)a); }

void *p_new(vn_symbol *, long, vn_atom *) { return nullptr; }

template <class F>
vn_method M(F f) {
    // The cast drops the parameter types, so the VN_ARG list given at registration has to agree
    // with the handler's real parameters.
    return reinterpret_cast<vn_method>(f);
}

}  // namespace

vn_class *probe_class_full() {
    // The static is set on the first call, so the class is built once and later calls return the
    // same pointer.
    static vn_class *c = [] {
        vn_class *k = class_new("probe", M(p_new), nullptr, sizeof(probe), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
        class_addmethod(k, M(p_bang), "bang", VN_ARG_END);
        class_addmethod(k, M(p_int), "int", VN_ARG_LONG, VN_ARG_END);
        class_addmethod(k, M(p_l1), "l1", VN_ARG_DEFLONG, VN_ARG_END);
        class_addmethod(k, M(p_l2), "l2", VN_ARG_LONG, VN_ARG_LONG, VN_ARG_END);
        class_addmethod(k, M(p_l4), "l4", VN_ARG_LONG, VN_ARG_LONG, VN_ARG_LONG, VN_ARG_LONG, VN_ARG_END);
        class_addmethod(k, M(p_float), "float", VN_ARG_FLOAT, VN_ARG_END);
        class_addmethod(k, M(p_f), "f", VN_ARG_FLOAT, VN_ARG_END);
        class_addmethod(k, M(p_s), "s", VN_ARG_SYM, VN_ARG_END);
        class_addmethod(k, M(p_ds), "ds", VN_ARG_DEFSYM, VN_ARG_END);
        class_addmethod(k, M(p_g), "g", VN_ARG_GIMME, VN_ARG_END);
        // Shares its handler with "g"; the selector in the entry tells the two apart.
        class_addmethod(k, M(p_g), "list", VN_ARG_GIMME, VN_ARG_END);
        class_addmethod(k, M(p_c), "c", VN_ARG_CANT, VN_ARG_END);
        class_addmethod(k, M(p_in1), "in1", VN_ARG_LONG, VN_ARG_END);
        return k;
    }();
    return c;
}

vn_class *probe_class_floatonly() {
    static vn_class *c = [] {
        vn_class *k = class_new("floatprobe", M(p_new), nullptr, sizeof(probe), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
        class_addmethod(k, M(p_float), "float", VN_ARG_FLOAT, VN_ARG_END);
        class_addmethod(k, M(p_in1), "in1", VN_ARG_LONG, VN_ARG_END);
        return k;
    }();
    return c;
}

vn_class *probe_class_intonly() {
    static vn_class *c = [] {
        vn_class *k = class_new("intprobe", M(p_new), nullptr, sizeof(probe), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
        class_addmethod(k, M(p_int), "int", VN_ARG_LONG, VN_ARG_END);
        return k;
    }();
    return c;
}

probe *probe_new(vn_class *c) {
    auto *p = reinterpret_cast<probe *>(object_alloc(c));
    // A failed allocation gives null and no outlet.
    if (p) p->out = intout(&p->ob);
    return p;
}

vn_atom A(vn_int v) {
    vn_atom a;
    atom_setlong(&a, v);
    return a;
}
vn_atom A(double v) {
    vn_atom a;
    atom_setfloat(&a, v);
    return a;
}
vn_atom A(const char *s) {
    vn_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}
