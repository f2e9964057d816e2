// fixture.cpp: the test owner class, the capture class and the helpers of fixture.h.
#include "tests/engine/fixture.h"

#include <cstdio>

namespace enginetest {
namespace {

vn_class *s_testtable;
vn_class *s_capture;

commontable *rec(vn_object *x) { return &reinterpret_cast<testtable *>(x)->t; }

// Typed methods of the owner: the engine operation with the record in place of the object.
template <auto F>
struct fwd;
template <class R, class... A, R (*F)(commontable *, A...)>
struct fwd<F> {
    static R call(vn_object *x, A... a) { return F(rec(x), a...); }
    static vn_method m() { return reinterpret_cast<vn_method>(&call); }
};
// List forms: the host passes the selector first, the engine does not want it.
template <void (*F)(commontable *, long, vn_atom *)>
struct gimme {
    static void call(vn_object *x, vn_symbol *, long argc, vn_atom *argv) { F(rec(x), argc, argv); }
    static vn_method m() { return reinterpret_cast<vn_method>(&call); }
};
// Attribute accessors: the engine's, with the record in place of the object.
template <vn_err (*G)(commontable *, long *, vn_atom **)>
vn_err getter(vn_object *x, vn_object *, long *argc, vn_atom **argv) {
    return G(rec(x), argc, argv);
}
template <vn_err (*S)(commontable *, long, vn_atom *)>
vn_err setter(vn_object *x, vn_object *, long argc, vn_atom *argv) {
    return S(rec(x), argc, argv);
}

void tt_set(vn_object *x, vn_symbol *, long argc, vn_atom *argv) {
    commontable_set(rec(x), argc, argv, true);
}
void tt_refer(vn_object *x, vn_symbol *name) { commontable_refer(rec(x), name, true, true); }
vn_err tt_settabledata(vn_object *x, vn_object *, long argc, vn_atom *argv) {
    commontable_settabledata(rec(x), argc, argv);
    return VN_ERR_NONE;
}

vn_err tt_notify(vn_object *x, vn_symbol *, vn_symbol *msg, vn_object *sender, void *data) {
    auto *t = reinterpret_cast<testtable *>(x);
    t->notes->push_back({msg, sender, data});
    if (msg == module_symbols()->s_modified) return commontable_notify(&t->t, sender, msg);
    if (msg == g_words.editbang) {
        t->editbang_count++;
        if (t->t.bangoutlet) outlet_bang(t->t.bangoutlet);
    }
    return VN_ERR_NONE;
}
vn_object *tt_geteditbox(vn_object *x) {
    auto *t = reinterpret_cast<testtable *>(x);
    t->geteditbox_calls++;
    return t->t.editbox;
}
void tt_clearclkset(vn_object *x) {
    auto *t = reinterpret_cast<testtable *>(x);
    t->clearclkset_calls++;
    t->t.redrawpending = 0;
}

void *tt_new(vn_symbol *, long argc, vn_atom *argv) {
    auto *x = reinterpret_cast<testtable *>(object_alloc(s_testtable));
    if (!x) return nullptr;
    x->notes = new std::vector<testtable::Note>;
    x->t.owner = &x->ob;
    commontable_new(&x->t, argc, argv);
    x->t.attrowner = &x->ob;
    return x;
}
void tt_free(vn_object *x) {
    commontable_free(rec(x));
    delete reinterpret_cast<testtable *>(x)->notes;
}

// Forms travel through the host's variable arguments as int, the type of the VN_ARG_* constants.
void add(vn_class *c, vn_method m, const char *name, std::initializer_list<int> forms) {
    int f[5] = {VN_ARG_END, VN_ARG_END, VN_ARG_END, VN_ARG_END, VN_ARG_END};
    int i = 0;
    for (int v : forms) f[i++] = v;
    class_addmethod(c, m, name, f[0], f[1], f[2], f[3], f[4]);
}

void attr(vn_class *c, const char *name, const char *type, long flags, vn_attr_getter g,
          vn_attr_setter s) {
    class_addattr(c, attribute_new(name, gensym(type), flags, g, s));
}

void make_testtable() {
    vn_class *c = class_new("testtable", reinterpret_cast<vn_method>(&tt_new),
                            reinterpret_cast<vn_freer>(&tt_free), sizeof(testtable), nullptr, 0,
                            VN_ARG_GIMME, VN_ARG_END);
    class_setflags(c, VN_CLASS_FLAG_OWNATTRARGS);
    const int L = VN_ARG_LONG, F = VN_ARG_FLOAT, G = VN_ARG_GIMME, C = VN_ARG_CANT;
    add(c, fwd<commontable_int>::m(), "int", {L});
    add(c, fwd<commontable_in1>::m(), "in1", {L});
    add(c, fwd<commontable_float>::m(), "float", {F});
    add(c, fwd<commontable_cancel>::m(), "cancel", {});
    add(c, gimme<commontable_list>::m(), "list", {G});
    add(c, reinterpret_cast<vn_method>(&tt_set), "set", {G});
    add(c, fwd<commontable_clear>::m(), "clear", {});
    add(c, fwd<commontable_const>::m(), "const", {L});
    add(c, fwd<commontable_length>::m(), "length", {});
    add(c, fwd<commontable_min>::m(), "min", {});
    add(c, fwd<commontable_max>::m(), "max", {});
    add(c, fwd<commontable_sum>::m(), "sum", {});
    add(c, fwd<commontable_inv>::m(), "inv", {L});
    add(c, fwd<commontable_goto>::m(), "goto", {L});
    add(c, fwd<commontable_next>::m(), "next", {});
    add(c, fwd<commontable_prev>::m(), "prev", {});
    add(c, gimme<commontable_dump>::m(), "dump", {G});
    add(c, fwd<commontable_setbits>::m(), "setbits", {L, L, L, L});
    add(c, fwd<commontable_getbits>::m(), "getbits", {L, L, L});
    add(c, gimme<commontable_send>::m(), "send", {G});
    add(c, fwd<commontable_load>::m(), "load", {});
    add(c, fwd<commontable_normal>::m(), "normal", {});
    add(c, fwd<commontable_bang>::m(), "bang", {});
    add(c, fwd<commontable_quantile>::m(), "quantile", {L});
    add(c, fwd<commontable_fquantile>::m(), "fquantile", {F});
    add(c, reinterpret_cast<vn_method>(&tt_refer), "refer", {VN_ARG_SYM});
    add(c, fwd<commontable_deferread>::m(), "read", {VN_ARG_DEFSYM});
    add(c, fwd<commontable_deferwrite>::m(), "write", {VN_ARG_DEFSYM});
    add(c, reinterpret_cast<vn_method>(&tt_notify), "notify", {C});
    add(c, reinterpret_cast<vn_method>(&tt_geteditbox), "geteditbox", {C});
    add(c, reinterpret_cast<vn_method>(&tt_clearclkset), "clearclkset", {C});
    add(c, fwd<commontable_assist>::m(), "assist", {C});
    add(c, fwd<commontable_inletinfo>::m(), "inletinfo", {C});
    add(c, fwd<commontable_fileusage>::m(), "fileusage", {C});
    attr(c, "embed", "char", 0, getter<commontable_getembed>, setter<commontable_setembed>);
    attr(c, "notename", "char", 0, getter<commontable_getnotename>,
         setter<commontable_setnotename>);
    attr(c, "signed", "char", 0, getter<commontable_getsigned>, setter<commontable_setsigned>);
    attr(c, "setresizes", "char", 0, getter<commontable_getsetresizes>,
         setter<commontable_setsetresizes>);
    attr(c, "table_data", "atom", VN_ATTR_GET_OPAQUE | VN_ATTR_GET_OPAQUE_USER, nullptr,
         tt_settabledata);
    attr(c, "size", "long", 0, getter<commontable_getsize>, setter<commontable_setsize>);
    attr(c, "range", "long", 0, getter<commontable_getrange>, setter<commontable_setrange>);
    attr(c, "name", "symbol", 0, getter<commontable_getname>, setter<commontable_setname>);
    attr(c, "filename", "symbol", 0, getter<commontable_getfilename>,
         setter<commontable_setfilename>);
    class_register(module_symbols()->s_box, c);
    s_testtable = c;
}

void *cap_new(vn_symbol *, long, vn_atom *) {
    auto *x = reinterpret_cast<capture *>(object_alloc(s_capture));
    if (!x) return nullptr;
    x->got = new std::vector<Received>;
    x->hook = new std::function<void(const Received &)>;
    return x;
}
void cap_free(vn_object *x) {
    delete reinterpret_cast<capture *>(x)->got;
    delete reinterpret_cast<capture *>(x)->hook;
}
void cap_push(vn_object *x, const char *sel, std::vector<vn_atom> a) {
    auto *c = reinterpret_cast<capture *>(x);
    c->got->push_back(Received{sel, std::move(a)});
    if (*c->hook) (*c->hook)(c->got->back());
}
void cap_int(vn_object *x, vn_int n) {
    vn_atom a;
    atom_setlong(&a, n);
    cap_push(x, "int", {a});
}
void cap_float(vn_object *x, double f) {
    vn_atom a;
    atom_setfloat(&a, f);
    cap_push(x, "float", {a});
}
void cap_bang(vn_object *x) { cap_push(x, "bang", {}); }
void cap_list(vn_object *x, vn_symbol *, long argc, vn_atom *argv) {
    cap_push(x, "list", std::vector<vn_atom>(argv, argv + argc));
}
void cap_symbol(vn_object *x, vn_symbol *s) {
    vn_atom a;
    atom_setsym(&a, s);
    cap_push(x, "symbol", {a});
}

void make_capture_class() {
    vn_class *c = class_new("capture", reinterpret_cast<vn_method>(&cap_new),
                            reinterpret_cast<vn_freer>(&cap_free), sizeof(capture), nullptr, 0,
                            VN_ARG_GIMME, VN_ARG_END);
    add(c, reinterpret_cast<vn_method>(&cap_int), "int", {VN_ARG_LONG});
    add(c, reinterpret_cast<vn_method>(&cap_float), "float", {VN_ARG_FLOAT});
    add(c, reinterpret_cast<vn_method>(&cap_bang), "bang", {});
    add(c, reinterpret_cast<vn_method>(&cap_list), "list", {VN_ARG_GIMME});
    add(c, reinterpret_cast<vn_method>(&cap_symbol), "symbol", {VN_ARG_SYM});
    class_register(module_symbols()->s_nobox, c);
    s_capture = c;
}

// What ext_main does for the engine's layers, once per test program.
struct EngineEnvironment : ::testing::Environment {
    void SetUp() override {
        module_symbols();
        module_fill_symcache();
        tabledata_classinit();
        module_intern_words();
        make_testtable();
        make_capture_class();
    }
};
[[maybe_unused]] ::testing::Environment *const s_env =
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace

vn_class *testtable_class() { return s_testtable; }
vn_class *capture_class() { return s_capture; }

std::string Received::text() const {
    if (sel == "bang") return "bang";
    return vorn::atoms_to_text(static_cast<long>(atoms.size()), atoms.data());
}

Obj &Obj::operator=(Obj &&o) noexcept {
    if (this != &o) {
        reset();
        p = o.p;
        o.p = nullptr;
    }
    return *this;
}
Obj::~Obj() { reset(); }
void Obj::reset() {
    if (p) object_free(p);
    p = nullptr;
}

std::vector<vn_atom> atoms(const std::string &text) {
    std::vector<std::vector<vn_atom>> msgs;
    std::string error;
    EXPECT_TRUE(vorn::text_to_messages(text, msgs, &error)) << text << ": " << error;
    std::vector<vn_atom> out;
    for (auto &m : msgs) out.insert(out.end(), m.begin(), m.end());
    return out;
}

testtable *make_table(const std::string &text, const std::string &scriptname) {
    std::vector<vn_atom> a = atoms(text);
    vorn::CreationScope scope(s_testtable, nullptr, nullptr, scriptname);
    return reinterpret_cast<testtable *>(object_new_typed(
        module_symbols()->s_box, gensym("testtable"), static_cast<long>(a.size()), a.data()));
}

Obj table(const std::string &text, const std::string &scriptname) {
    return Obj(reinterpret_cast<vn_object *>(make_table(text, scriptname)));
}

vn_err send(vn_object *x, const std::string &text, long inlet) {
    vn_symbol *sel = nullptr;
    std::vector<vn_atom> args;
    vorn::message_from_atoms(atoms(text), &sel, args);
    return vorn::object_send(x, inlet, sel, static_cast<long>(args.size()), args.data());
}

std::vector<std::string> Watch::take() {
    std::vector<std::string> out;
    for (auto &r : got()) out.push_back(r.text());
    got().clear();
    return out;
}

std::vector<vn_int> Watch::ints() {
    std::vector<vn_int> out;
    for (auto &r : got()) {
        EXPECT_EQ(r.sel, "int") << r.text();
        if (r.sel == "int" && !r.atoms.empty()) out.push_back(atom_getlong(&r.atoms[0]));
    }
    got().clear();
    return out;
}

Obj make_capture() {
    return Obj(object_new_typed(module_symbols()->s_nobox, gensym("capture"), 0, nullptr));
}

Watch watch(vn_object *x, long outlet) {
    Watch w{make_capture()};
    EXPECT_EQ(vorn::connect(x, outlet, w.cap.p, 0), VN_ERR_NONE);
    return w;
}

Console::Console() {
    vorn::console_set_sink([this](const vorn::ConsoleLine &l) {
        lines.push_back(vorn::format_line(l));
    });
}
Console::~Console() { vorn::console_set_sink(nullptr); }
std::vector<std::string> Console::take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
}

std::vector<int32_t> values(const tabledata *d) {
    return std::vector<int32_t>(d->values, d->values + d->size);
}

void fill(const Obj &o, const std::vector<int32_t> &v) {
    ASSERT_EQ(object_attr_setlong(o.p, g_symcache.size, static_cast<vn_int>(v.size())),
              VN_ERR_NONE);
    std::vector<vn_atom> a(v.size() + 1);
    atom_setlong(&a[0], 0);
    for (size_t i = 0; i < v.size(); ++i) atom_setlong(&a[i + 1], v[i]);
    commontable_set(ct(o), static_cast<long>(a.size()), a.data(), true);
}

}  // namespace enginetest
