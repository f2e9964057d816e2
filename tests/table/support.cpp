// support.cpp: the shared pieces of the table box's tests (support.h).
#include "tests/table/support.h"

#include "module/main.h"

#include <cstddef>
#include <cstdlib>
#include <filesystem>

namespace tabletest {
namespace {

vn_class *s_capture;
vn_class *s_part;
bool s_fake_window;
FakeWindowLog s_log;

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
void cap_int(vn_object *x, vn_int n) {
    reinterpret_cast<capture *>(x)->got->push_back(std::to_string(n));
}
void cap_bang(vn_object *x) { reinterpret_cast<capture *>(x)->got->push_back("bang"); }

// One class stands in for the three parts of a window: its patcher (title), its view (setdata)
// and its patcher view (rect).
struct part {
    vn_object ob;
    vn_symbol *title;
    double rect[4];
};
void *part_new(vn_symbol *, long, vn_atom *) { return object_alloc(s_part); }
void part_setdata(vn_object *, tabledata *store) { s_log.setdata.push_back(store); }
vn_object *new_part() {
    return object_new_imp(module_symbols()->s_nobox, gensym("tabletest_part"), nullptr, 0, nullptr);
}

void *window_new(vn_symbol *, long argc, vn_atom *argv) {
    vn_class *c = class_findbyname(module_symbols()->s_nobox, gensym("tablewindow"));
    auto *w = reinterpret_cast<tablewindow *>(object_alloc(c));
    if (!w) return nullptr;
    s_log.created++;
    s_log.createrect.clear();
    for (long i = 0; i < argc; ++i) s_log.createrect.push_back(atom_getfloat(argv + i));
    w->patcher = new_part();
    w->view = new_part();
    return w;
}
void window_free(vn_object *x) {
    auto *w = reinterpret_cast<tablewindow *>(x);
    s_log.freed++;
    if (table *b = w->tablebox) {
        if (w->patcherview) {
            auto *pv = reinterpret_cast<part *>(w->patcherview);
            for (int i = 0; i < 4; ++i) b->t.editorrect[i] = static_cast<int32_t>(pv->rect[i]);
        }
        b->editor = nullptr;
        b->t.editbox = nullptr;
    }
    if (w->patcherview) object_free(w->patcherview);
    object_free(w->view);
    object_free(w->patcher);
}
void window_attachtable(vn_object *x, table *box, tabledata *store) {
    auto *w = reinterpret_cast<tablewindow *>(x);
    w->tablebox = box;
    w->store = store;
    box->t.editbox = w->view;
    s_log.attachedbox = box;
    s_log.attachedstore = store;
}
void window_open(vn_object *x) {
    auto *w = reinterpret_cast<tablewindow *>(x);
    if (!w->patcherview) w->patcherview = new_part();
    s_log.opened++;
}

void make_classes() {
    vn_common_symbols *cs = module_symbols();
    s_capture = class_new("tabletest_capture", reinterpret_cast<vn_method>(&cap_new), cap_free,
                          sizeof(capture), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
    class_addmethod(s_capture, reinterpret_cast<vn_method>(&cap_int), "int", VN_ARG_LONG, VN_ARG_END);
    class_addmethod(s_capture, reinterpret_cast<vn_method>(&cap_bang), "bang", VN_ARG_END);
    class_register(cs->s_nobox, s_capture);

    s_part = class_new("tabletest_part", reinterpret_cast<vn_method>(&part_new), nullptr,
                       sizeof(part), nullptr, 0, VN_ARG_CANT, VN_ARG_END);
    class_addmethod(s_part, reinterpret_cast<vn_method>(&part_setdata), "setdata", VN_ARG_CANT,
                    VN_ARG_END);
    class_addattr(s_part, attr_offset_new("title", cs->s_sym, 0, nullptr, nullptr,
                                          offsetof(part, title)));
    class_addattr(s_part, attr_offset_array_new("rect", cs->s_float64, 4, 0, nullptr, nullptr, 0,
                                                offsetof(part, rect)));
    class_register(cs->s_nobox, s_part);

    if (class_findbyname(cs->s_nobox, gensym("tablewindow"))) return;  // the real editor is here
    vn_class *w = class_new("tablewindow", reinterpret_cast<vn_method>(&window_new), window_free,
                            sizeof(tablewindow), nullptr, 0, VN_ARG_CANT, VN_ARG_END);
    class_addmethod(w, reinterpret_cast<vn_method>(&window_attachtable), "attachtable",
                    VN_ARG_CANT, VN_ARG_END);
    class_addmethod(w, reinterpret_cast<vn_method>(&window_open), "open", VN_ARG_CANT, VN_ARG_END);
    s_fake_window = class_register(cs->s_nobox, w) == VN_ERR_NONE;
}

struct Environment : ::testing::Environment {
    void SetUp() override {
        grafel_main(nullptr);
        make_classes();
    }
};
[[maybe_unused]] ::testing::Environment *const s_env =
    ::testing::AddGlobalTestEnvironment(new Environment);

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

Box::Box(const std::string &args, const std::string &scriptname) {
    std::vector<vn_atom> a = atoms(args);
    vorn::CreationScope scope(g_table_class, nullptr, nullptr, scriptname);
    x = reinterpret_cast<table *>(object_new_typed(module_symbols()->s_box, gensym("table"),
                                                   static_cast<long>(a.size()), a.data()));
    EXPECT_NE(x, nullptr) << "table " << args;
}
Box::~Box() { free(); }
void Box::free() {
    if (x) object_free(&x->t_ob);
    x = nullptr;
}
std::vector<int32_t> Box::values() const {
    return std::vector<int32_t>(store()->values, store()->values + store()->size);
}
void Box::send(const std::string &msg, long inlet) const {
    vn_symbol *sel = nullptr;
    std::vector<vn_atom> args;
    vorn::message_from_atoms(atoms(msg), &sel, args);
    vorn::object_send(obj(), inlet, sel, static_cast<long>(args.size()), args.data());
}

Watch::Watch(vn_object *x, long outlet) {
    cap = object_new_typed(module_symbols()->s_nobox, gensym("tabletest_capture"), 0, nullptr);
    EXPECT_EQ(vorn::connect(x, outlet, cap, 0), VN_ERR_NONE);
}
Watch::~Watch() { object_free(cap); }
std::vector<std::string> Watch::take() {
    auto *got = reinterpret_cast<capture *>(cap)->got;
    std::vector<std::string> out;
    out.swap(*got);
    return out;
}

Console::Console() {
    vorn::console_set_sink([this](const vorn::ConsoleLine &l) { lines.push_back(vorn::format_line(l)); });
}
Console::~Console() { vorn::console_set_sink(nullptr); }

const std::string &scratch_dir() {
    static struct Dir {
        std::string path;
        Dir() {
            char tmpl[] = "/tmp/table_test_XXXXXX";
            if (!mkdtemp(tmpl)) std::abort();
            path = tmpl;
            vorn::path_set_default(path);
            vorn::path_add_search(path);
        }
        ~Dir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } dir;
    return dir.path;
}

bool fake_window_available() { return s_fake_window; }
FakeWindowLog &fake_log() { return s_log; }
vn_symbol *fake_title(vn_object *window) {
    return reinterpret_cast<part *>(reinterpret_cast<tablewindow *>(window)->patcher)->title;
}
void fake_set_viewrect(vn_object *window, double l, double t, double w, double h) {
    auto *pv = reinterpret_cast<part *>(reinterpret_cast<tablewindow *>(window)->patcherview);
    pv->rect[0] = l;
    pv->rect[1] = t;
    pv->rect[2] = w;
    pv->rect[3] = h;
}

}  // namespace tabletest
