// support.cpp: the shared pieces of the table box's tests (support.h).
#include "tests/table/support.h"

#include "module/main.h"
#include "view/grafel.h"
#include "vorn/patcher/views.h"

#include <cstddef>
#include <cstdlib>
#include <filesystem>

namespace tabletest {
namespace {

// googletest runs SetUp once, before the first test, so the classes are registered by the time a
// test types a box.
struct Environment : ::testing::Environment {
    void SetUp() override {
        grafel_main(nullptr);
    }
};
// The call runs while statics are initialised, ahead of the test run. googletest owns the object
// and deletes it, so nothing here frees it.
[[maybe_unused]] ::testing::Environment *const s_env =
    ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

// A creation that fails is recorded without stopping the test, and x then stays null. The scope
// lives to the end of the constructor, so it covers the object's creation.
Box::Box(const std::string &args, const std::string &scriptname) {
    std::vector<vn_atom> a = atoms(args);
    vorn::CreationScope scope(g_table_class, nullptr, nullptr, scriptname);
    x = reinterpret_cast<table *>(object_new_typed(module_symbols()->s_box, gensym("table"),
                                                   static_cast<long>(a.size()), a.data()));
    EXPECT_NE(x, nullptr) << "table " << args;
}
Box::~Box() { free(); }
// Clearing x lets a test free the box early: the destructor calls this again and then finds
// nothing to do.
void Box::free() {
    if (x) object_free(&x->t_ob);
    x = nullptr;
}
// Returns a copy, so a result taken before an edit still holds the old values after the table
// changes size.
std::vector<int32_t> Box::values() const {
    return std::vector<int32_t>(store()->values, store()->values + store()->size);
}
void Box::send(const std::string &msg, long inlet) const {
    vn_symbol *sel = nullptr;
    std::vector<vn_atom> args;
    vorn::message_from_atoms(atoms(msg), &sel, args);
    vorn::object_send(obj(), inlet, sel, static_cast<long>(args.size()), args.data());
}

const std::string &scratch_dir() {
    static struct Dir {
        std::string path;
        Dir() {
            // mkdtemp writes the final name over the X's, so the template has to be a writable
            // array.
            char tmpl[] = "/tmp/table_test_XXXXXX";
            if (!mkdtemp(tmpl)) std::abort();
            path = tmpl;
            vorn::path_set_default(path);
            vorn::path_add_search(path);
        }
        // Runs at program exit. The error_code form keeps a failed removal from throwing out of
        // the destructor.
        ~Dir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } dir;
    return dir.path;
}

void dblclick(const Box &b) { module_call<vn_dblclick_fn>(b.obj(), gensym("dblclick")); }

tablewindow *editor(const Box &b) { return reinterpret_cast<tablewindow *>(b.x->editor); }

std::vector<double> window_rect(const tablewindow *w) {
    // Starts at zero, so a window without a view gives four zeros beside the recorded failure.
    vn_rect r{};
    EXPECT_NE(w->patcherview, nullptr);
    if (w->patcherview) {
        EXPECT_EQ(patcherview_get_rect(w->patcherview, &r), VN_ERR_NONE);
    }
    return {r.x, r.y, r.width, r.height};
}

std::string window_title(const tablewindow *w) {
    return w->patcherview ? vorn::view_title(w->patcherview) : "";
}

void resize_window(tablewindow *w, double left, double top, double width, double height) {
    vorn::view_set_rect(w->patcherview, vn_rect{left, top, width, height});
}

// Frees the window's patcher, not w itself.
void close_window(tablewindow *w) { object_free(w->patcher); }

long command_enabled(tablewindow *w, const char *command) {
    return vorn::view_command_state(w->patcherview, gensym(command));
}
long command_checked(tablewindow *w, const char *command) {
    return vorn::view_command_checked(w->patcherview, gensym(command));
}
bool run_command(tablewindow *w, const char *command) {
    return vorn::view_command_run(w->patcherview, gensym(command));
}
// Reads only what was recorded, whereas command_enabled asks the window afresh. Symbols are unique
// per name, so comparing pointers is enough.
long menu_state(tablewindow *w, const char *command) {
    vorn::View *pv = vorn::view_of_object(w->patcherview);
    if (pv)
        for (const auto &[c, s] : pv->states)
            if (c == gensym(command)) return s;
    return -2;
}
void forget_menu_states(tablewindow *w) {
    if (vorn::View *pv = vorn::view_of_object(w->patcherview)) pv->states.clear();
}

// The cast keeps a char above 127 from turning negative where char is signed.
void key(tablewindow *w, char c) {
    vorn::box_key(vorn::ui_box(w->view), 0, 0, static_cast<unsigned char>(c));
}

tabledata *view_store(const tablewindow *w) { return reinterpret_cast<grafel *>(w->view)->t.store; }

}  // namespace tabletest
