// fixture.cpp: the test owner class, the capture class and the helpers of fixture.h.
#include "tests/engine/fixture.h"

#include "engine/register.h"

#include <cstdio>

namespace enginetest {
namespace {

// Null until EngineEnvironment has run; tt_new and cap_new allocate from these, so no object can
// be made before that.
vn_class *s_testtable;
vn_class *s_capture;

vn_err tt_notify(testtable *t, vn_symbol *, vn_symbol *msg, vn_object *sender, void *data) {
    // Recorded before it is acted on, so a test sees the note whatever the engine does with the
    // message. Sender and data are kept as bare pointers.
    t->notes->push_back({msg, sender, data});
    if (msg == module_symbols()->s_modified) return commontable_notify(&t->t, sender, msg);
    if (msg == g_words.editbang) {
        t->editbang_count++;
        if (t->t.bangoutlet) outlet_bang(t->t.bangoutlet);
    }
    return VN_ERR_NONE;
}
void *tt_new(vn_symbol *, long argc, vn_atom *argv) {
    auto *x = reinterpret_cast<testtable *>(object_alloc(s_testtable));
    if (!x) return nullptr;
    // object_alloc runs no C++ constructors, so the vector is made by hand. It comes before
    // commontable_new, the step that can refuse, so that tt_free finds it on the failure path too.
    x->notes = new std::vector<testtable::Note>;
    x->t.owner = &x->ob;
    if (!commontable_new(&x->t, argc, argv, commontable_owner<testtable, &testtable::t>::redrawtick)) {
        object_free(&x->ob);
        return nullptr;
    }
    x->t.editbox = &x->ob;
    x->t.attrowner = &x->ob;
    return x;
}
void tt_free(testtable *x) {
    // The engine record goes first: a notification sent while it is being released would still
    // find the vector.
    commontable_free(&x->t);
    delete x->notes;
}

// The engine's messages and attributes from the engine's own tables, as every owner has them,
// and the call an owner answers itself.
void make_testtable() {
    vn_class *c = class_new("testtable", reinterpret_cast<vn_method>(&tt_new),
                            &module_thunk<tt_free>::call, sizeof(testtable), nullptr, 0,
                            VN_ARG_GIMME, VN_ARG_END);
    class_setflags(c, VN_CLASS_FLAG_OWNATTRARGS);
    using eng = commontable_owner<testtable, &testtable::t>;
    reg_add_messages(c, eng::messages());
    const reg_message own[] = {
        reg_method_of<tt_notify, vn_notify_fn>("notify"),
    };
    reg_add_messages(c, own);
    reg_add_attrs(c, eng::attrs());
    class_register(module_symbols()->s_box, c);
    s_testtable = c;
}

void *cap_new(vn_symbol *, long, vn_atom *) {
    auto *x = reinterpret_cast<capture *>(object_alloc(s_capture));
    if (!x) return nullptr;
    // The vector and the function live on the heap because the object itself is raw host memory.
    // The new hook is empty, which cap_push tests before calling it.
    x->got = new std::vector<Received>;
    x->hook = new std::function<void(const Received &)>;
    return x;
}
void cap_free(capture *x) {
    delete x->got;
    delete x->hook;
}
void cap_push(capture *c, const char *sel, std::vector<vn_atom> a) {
    // Stored before the hook runs, so the hook already finds the message in the record. It gets a
    // reference into the vector: a hook that clears the record or causes another message to arrive
    // must not use its argument afterwards.
    c->got->push_back(Received{sel, std::move(a)});
    if (*c->hook) (*c->hook)(c->got->back());
}
void cap_int(capture *x, vn_int n) {
    vn_atom a;
    atom_setlong(&a, n);
    cap_push(x, "int", {a});
}
void cap_float(capture *x, double f) {
    vn_atom a;
    atom_setfloat(&a, f);
    cap_push(x, "float", {a});
}
void cap_bang(capture *x) { cap_push(x, "bang", {}); }
void cap_list(capture *x, vn_symbol *, long argc, vn_atom *argv) {
    cap_push(x, "list", std::vector<vn_atom>(argv, argv + argc));
}
void cap_symbol(capture *x, vn_symbol *s) {
    vn_atom a;
    atom_setsym(&a, s);
    cap_push(x, "symbol", {a});
}

void make_capture_class() {
    vn_class *c = class_new("capture", reinterpret_cast<vn_method>(&cap_new),
                            &module_thunk<cap_free>::call, sizeof(capture), nullptr, 0,
                            VN_ARG_GIMME, VN_ARG_END);
    const reg_message messages[] = {
        reg_message_of<cap_int>("int"),   reg_message_of<cap_float>("float"),
        reg_message_of<cap_bang>("bang"), reg_message_of<cap_list>("list"),
        reg_message_of<cap_symbol>("symbol"),
    };
    reg_add_messages(c, messages);
    class_register(module_symbols()->s_nobox, c);
    s_capture = c;
}

// What ext_main does for the engine's layers, once per test program.
struct EngineEnvironment : ::testing::Environment {
    void SetUp() override {
        // The symbols come first because both class makers read their box names from them.
        module_symbols();
        tabledata_classinit();
        module_intern_words();
        make_testtable();
        make_capture_class();
    }
};
// Registered during static initialization, so it is in place before the tests start. googletest
// takes ownership of the environment, and the variable exists just to make the call happen.
[[maybe_unused]] ::testing::Environment *const s_env =
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace

vn_class *testtable_class() { return s_testtable; }

long redraws(const Obj &o) {
    // Reading the host's count also clears it, which is why it is added to a running total:
    // readings of 2 and then 1 give 3. reset_redraws relies on the same effect when it drops the
    // value.
    tt(o)->redraws += vorn::box_redraw_count(o.p);
    return tt(o)->redraws;
}
void reset_redraws(const Obj &o) {
    vorn::box_redraw_count(o.p);
    tt(o)->redraws = 0;
}
vn_class *capture_class() { return s_capture; }

std::string Received::text() const {
    // A bang has no atoms to print. For the others the selector is not shown, so an int 7 and a
    // list holding just 7 both read "7".
    if (sel == "bang") return "bang";
    return vorn::atoms_to_text(static_cast<long>(atoms.size()), atoms.data());
}

Obj &Obj::operator=(Obj &&o) noexcept {
    // Without this test, assigning an object to itself would free it.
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
    // Cleared so that the destructor does nothing after an explicit reset.
    p = nullptr;
}

std::vector<vn_atom> atoms(const std::string &text) {
    std::vector<std::vector<vn_atom>> msgs;
    std::string error;
    EXPECT_TRUE(vorn::text_to_messages(text, msgs, &error)) << text << ": " << error;
    std::vector<vn_atom> out;
    // Messages in the text are joined into one flat list. A parse fault fails the test but does
    // not stop it, and what was parsed is still returned.
    for (auto &m : msgs) out.insert(out.end(), m.begin(), m.end());
    return out;
}

testtable *make_table(const std::string &text, const std::string &scriptname) {
    std::vector<vn_atom> a = atoms(text);
    // The scope has to live across object_new_typed, so that errors raised during creation already
    // carry the script name.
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
        // Anything but an int fails the test and is left out of the result.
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
    // The sink holds this object's address, so a Console must stay where it was built until its
    // destructor has removed the sink.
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
    // The store must not be null.
    return std::vector<int32_t>(d->values, d->values + d->size);
}

void fill(const Obj &o, const std::vector<int32_t> &v) {
    // The size is set first so that the table fits the values exactly: {4, 3, 2, 1} gives size 4
    // and the atoms 0 4 3 2 1, led by the start index. A failed ASSERT leaves this function but
    // not the calling test.
    ASSERT_EQ(object_attr_setlong(o.p, g_words.size, static_cast<vn_int>(v.size())),
              VN_ERR_NONE);
    std::vector<vn_atom> a(v.size() + 1);
    atom_setlong(&a[0], 0);
    for (size_t i = 0; i < v.size(); ++i) atom_setlong(&a[i + 1], v[i]);
    commontable_set(ct(o), static_cast<long>(a.size()), a.data(), true);
}

int32_t weighted_reference(const std::vector<int32_t> &v, double x, bool scaled) {
    if (v.empty()) return 0;
    double s = 0;
    for (int32_t a : v) s += a;
    if (s == 0) return 0;
    double t = s * x;
    // The factor is exactly 1/32768, so a scaled x of 16384 acts like 0.5.
    if (scaled) t = t * 0.000030517578125;
    // With {1, 3} and x 0.5 the target is 2: taking off 1 leaves 1, taking off 3 leaves -2, so the
    // answer is index 1. A target of 0 stops at index 0 even when that value is 0.
    for (size_t i = 0; i < v.size(); ++i) {
        t -= v[i];
        if (t <= 0) return static_cast<int32_t>(i);
    }
    // Reached when the target exceeds the sum, as with x above 1; the last index is the answer.
    return static_cast<int32_t>(v.size()) - 1;
}

}  // namespace enginetest
