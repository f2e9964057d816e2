// support.cpp: the shared pieces of the view's tests (support.h).
#include "tests/view/support.h"

#include "module/main.h"

#include <utility>

namespace viewtest {
namespace {

// Made on the first call of patcher(), not at static initialisation, which comes before SetUp runs
// patcher_setup(). Boxes of all tests share it.
vorn::Patcher *s_patcher;

struct Environment : ::testing::Environment {
    void SetUp() override {
        vorn::patcher_setup();  // patchers and their views, before the module
        grafel_main(nullptr);
    }
};
// The variable exists only so that its initialiser registers the environment before main runs the
// tests; googletest takes ownership of the object.
[[maybe_unused]] ::testing::Environment *const s_env =
    ::testing::AddGlobalTestEnvironment(new Environment);

using pointer_fn = void (*)(vn_object *, vn_object *, vn_point, long);
using key_fn = long (*)(vn_object *, vn_object *, long, long, long);
using keyfilter_fn = long (*)(vn_object *, vn_object *, long *, long *, long *);

}  // namespace

vorn::Patcher *patcher() {
    if (!s_patcher) s_patcher = vorn::patcher_new();
    return s_patcher;
}
vn_object *patcherview() { return vorn::patcher_firstview(patcher()); }

Box::Box(const std::string &t, const std::string &scriptname) {
    std::string error;
    b = vorn::box_new_text(patcher(), scriptname, atoms(t), &error);
    // An ASSERT cannot stand in a constructor, so after a failure the test runs on with b null and
    // obj() null.
    EXPECT_NE(b, nullptr) << t << ": " << error;
}
Box::~Box() { free(); }
void Box::free() {
    if (b) vorn::box_free(b);
    // Cleared so that the destructor does nothing after a test has freed the box early.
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
    // The getter hands over the array, so it is freed here, once the text has been made from it.
    sysmem_freeptr(argv);
    return out;
}
vn_err Box::setattr(const char *name, const std::string &values) const {
    std::vector<vn_atom> a = atoms(values);
    return object_attr_setvalueof(obj(), gensym(name), static_cast<long>(a.size()), a.data());
}

std::vector<int32_t> View::values() const {
    // A copy: later writes to the store leave it as it was, so a test can compare before and
    // after.
    return std::vector<int32_t>(store()->values, store()->values + store()->size);
}
void View::mouse(const char *event, double px, double py, long modifiers) const {
    vn_method m = object_getmethod(obj(), gensym(event));
    // A failed ASSERT returns from this function only, before the null method is called; the
    // calling test goes on.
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
    // The filter gets pointers to locals, so whatever it writes there is dropped and only its
    // result comes back; -99 means there is no such method.
    return m ? reinterpret_cast<keyfilter_fn>(m)(obj(), patcherview(), &code, &mods, &character) : -99;
}

namespace {

struct counter {
    // Stays first, since the casts between vn_object and counter rely on both starting at the same
    // address.
    vn_object ob;
    long changes;
};
vn_class *counter_class() {
    static vn_class *c = [] {
        vn_class *k = class_new("viewtest_counter",
                                reinterpret_cast<vn_method>(+[](vn_symbol *, long, vn_atom *) -> void * {
                                    // Runs only when an object is made, after the static c is set;
                                    // calling counter_class() during that initialisation would
                                    // re-enter it.
                                    return object_alloc(counter_class());
                                }),
                                nullptr, sizeof(counter), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
        auto notify = +[](vn_object *x, vn_symbol *, vn_symbol *msg, vn_object *, void *) -> vn_err {
            if (msg == module_symbols()->s_modified) reinterpret_cast<counter *>(x)->changes++;
            return VN_ERR_NONE;
        };
        class_addmethod(k, reinterpret_cast<vn_method>(notify), "notify", VN_ARG_CANT, VN_ARG_END);
        class_register(module_symbols()->s_nobox, k);
        return k;
    }();
    return c;
}

}  // namespace

Changes::Changes(tabledata *store) : store_(store) {
    // Registers the class on first use, before the next line looks it up by name.
    counter_class();
    counter_ = object_new_typed(module_symbols()->s_nobox, gensym("viewtest_counter"), 0, nullptr);
    EXPECT_NE(counter_, nullptr);
    if (counter_) reinterpret_cast<counter *>(counter_)->changes = 0;
    EXPECT_EQ(object_attach_byptr(counter_, &store_->t_ob), VN_ERR_NONE);
}
Changes::~Changes() {
    if (!counter_) return;
    // Detached before it is freed, so the store keeps no pointer to a dead object. This reads
    // store_, so the store must outlive the Changes.
    object_detach_byptr(counter_, &store_->t_ob);
    object_free(counter_);
}
// Reading resets: after two notifications the first take gives 2, the next 0.
long Changes::take() { return counter_ ? std::exchange(reinterpret_cast<counter *>(counter_)->changes, 0) : 0; }

}  // namespace viewtest
