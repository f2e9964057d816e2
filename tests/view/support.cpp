// support.cpp: the shared pieces of the view's tests (support.h).
#include "tests/view/support.h"

#include "module/main.h"

namespace viewtest {
namespace {

vn_class *s_capture;
vorn::Patcher *s_patcher;

struct capture {
    vn_object ob;
    std::vector<std::string> *got;
};
void *cap_new(vn_symbol *, long, vn_atom *) {
    auto *x = reinterpret_cast<capture *>(object_alloc(s_capture));
    if (x) x->got = new std::vector<std::string>;
    return x;
}
void cap_free(vn_object *x) { delete reinterpret_cast<capture *>(x)->got; }
void cap_int(vn_object *x, vn_int n) { reinterpret_cast<capture *>(x)->got->push_back(std::to_string(n)); }
void cap_bang(vn_object *x) { reinterpret_cast<capture *>(x)->got->push_back("bang"); }

struct Environment : ::testing::Environment {
    void SetUp() override {
        vorn::patcher_setup();  // patchers and their views, before the module
        grafel_main(nullptr);
        s_capture = class_new("viewtest_capture", reinterpret_cast<vn_method>(&cap_new), cap_free,
                              sizeof(capture), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
        class_addmethod(s_capture, reinterpret_cast<vn_method>(&cap_int), "int", VN_ARG_LONG, VN_ARG_END);
        class_addmethod(s_capture, reinterpret_cast<vn_method>(&cap_bang), "bang", VN_ARG_END);
        class_register(module_symbols()->s_nobox, s_capture);
    }
};
[[maybe_unused]] ::testing::Environment *const s_env =
    ::testing::AddGlobalTestEnvironment(new Environment);

using pointer_fn = void (*)(vn_object *, vn_object *, vn_point, long);
using key_fn = long (*)(vn_object *, vn_object *, long, long, long);
using keyfilter_fn = long (*)(vn_object *, vn_object *, long *, long *, long *);

}  // namespace

std::vector<vn_atom> atoms(const std::string &t) {
    std::vector<std::vector<vn_atom>> msgs;
    std::string error;
    EXPECT_TRUE(vorn::text_to_messages(t, msgs, &error)) << t << ": " << error;
    std::vector<vn_atom> out;
    for (auto &m : msgs) out.insert(out.end(), m.begin(), m.end());
    return out;
}

std::string text(const std::vector<vn_atom> &a) {
    return vorn::atoms_to_text(static_cast<long>(a.size()), a.data());
}

vorn::Patcher *patcher() {
    if (!s_patcher) s_patcher = vorn::patcher_new();
    return s_patcher;
}
vn_object *patcherview() { return vorn::patcher_firstview(patcher()); }

Box::Box(const std::string &t, const std::string &scriptname) {
    std::string error;
    b = vorn::box_new_text(patcher(), scriptname, atoms(t), &error);
    EXPECT_NE(b, nullptr) << t << ": " << error;
}
Box::~Box() { free(); }
void Box::free() {
    if (b) vorn::box_free(b);
    b = nullptr;
}
vn_object *Box::obj() const { return b ? b->inner : nullptr; }
void Box::send(const std::string &msg, long inlet) const {
    vn_symbol *sel = nullptr;
    std::vector<vn_atom> args;
    vorn::message_from_atoms(atoms(msg), &sel, args);
    vorn::object_send(obj(), inlet, sel, static_cast<long>(args.size()), args.data());
}
std::string Box::attr(const char *name) const {
    long argc = 0;
    vn_atom *argv = nullptr;
    if (object_attr_getvalueof(obj(), gensym(name), &argc, &argv) != VN_ERR_NONE) return "<none>";
    std::string out = vorn::atoms_to_text(argc, argv);
    sysmem_freeptr(argv);
    return out;
}
vn_err Box::setattr(const char *name, const std::string &values) const {
    std::vector<vn_atom> a = atoms(values);
    return object_attr_setvalueof(obj(), gensym(name), static_cast<long>(a.size()), a.data());
}

std::vector<int32_t> View::values() const {
    return std::vector<int32_t>(store()->values, store()->values + store()->size);
}
void View::mouse(const char *event, double px, double py, long modifiers) const {
    vn_method m = object_getmethod(obj(), gensym(event));
    ASSERT_NE(m, nullptr) << event;
    reinterpret_cast<pointer_fn>(m)(obj(), patcherview(), vn_point{px, py}, modifiers);
}
long View::key(long character) const {
    vn_method m = object_getmethod(obj(), gensym("key"));
    return m ? reinterpret_cast<key_fn>(m)(obj(), patcherview(), 0, 0, character) : -99;
}
long View::keyfilter(long character) const {
    vn_method m = object_getmethod(obj(), gensym("keyfilter"));
    long code = 0, mods = 0;
    return m ? reinterpret_cast<keyfilter_fn>(m)(obj(), patcherview(), &code, &mods, &character) : -99;
}

Watch::Watch(vn_object *x, long outlet) {
    cap = object_new_typed(module_symbols()->s_nobox, gensym("viewtest_capture"), 0, nullptr);
    EXPECT_EQ(vorn::connect(x, outlet, cap, 0), VN_ERR_NONE);
}
Watch::~Watch() { object_free(cap); }
std::vector<std::string> Watch::take() {
    std::vector<std::string> out;
    out.swap(*reinterpret_cast<capture *>(cap)->got);
    return out;
}

Console::Console() {
    vorn::console_set_sink([this](const vorn::ConsoleLine &l) { lines.push_back(vorn::format_line(l)); });
}
Console::~Console() { vorn::console_set_sink(nullptr); }

}  // namespace viewtest
