// boxes.cpp: the shared pieces of the box tests (boxes.h).
#include "tests/support/boxes.h"

#include "vorn/runtime/runtime.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

// The object header must stay the first member, because pointers to the two are cast into each
// other. The list is held by pointer since object_alloc runs no C++ constructor.
struct capture {
    vn_object ob;
    std::vector<std::string> *got;
};

vn_class *capture_class();
void *cap_new(vn_symbol *, long, vn_atom *) {
    auto *x = reinterpret_cast<capture *>(object_alloc(capture_class()));
    if (x) x->got = new std::vector<std::string>;
    return x;
}
// Deletes only the list made in cap_new.
void cap_free(vn_object *x) { delete reinterpret_cast<capture *>(x)->got; }
void cap_int(vn_object *x, vn_int n) { reinterpret_cast<capture *>(x)->got->push_back(std::to_string(n)); }
void cap_bang(vn_object *x) { reinterpret_cast<capture *>(x)->got->push_back("bang"); }

// Made on first use, after the host has started.
vn_class *capture_class() {
    // A static local is initialised once, so the class is made and registered on the first call
    // and later calls return the same pointer.
    static vn_class *c = [] {
        vn_class *k = class_new("testsupport_capture", reinterpret_cast<vn_method>(&cap_new),
                                cap_free, sizeof(capture), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
        class_addmethod(k, reinterpret_cast<vn_method>(&cap_int), "int", VN_ARG_LONG, VN_ARG_END);
        class_addmethod(k, reinterpret_cast<vn_method>(&cap_bang), "bang", VN_ARG_END);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

}  // namespace

std::vector<vn_atom> atoms(const std::string &t) {
    std::vector<std::vector<vn_atom>> msgs;
    std::string error;
    EXPECT_TRUE(vorn::text_to_messages(t, msgs, &error)) << t << ": " << error;
    std::vector<vn_atom> out;
    // The atoms of all messages are joined, in order, into one list.
    for (auto &m : msgs) out.insert(out.end(), m.begin(), m.end());
    return out;
}

std::string text(const std::vector<vn_atom> &a) {
    return vorn::atoms_to_text(static_cast<long>(a.size()), a.data());
}

Watch::Watch(vn_object *x, long outlet) {
    // Registers the class before it is looked up by name on the next line.
    capture_class();
    cap = object_new_typed(gensym("nobox"), gensym("testsupport_capture"), 0, nullptr);
    EXPECT_EQ(vorn::connect(x, outlet, cap, 0), VN_ERR_NONE);
}
Watch::~Watch() { object_free(cap); }
std::vector<std::string> Watch::take() {
    std::vector<std::string> out;
    // The swap leaves an empty list in the box, so the next call returns only newer messages.
    out.swap(*reinterpret_cast<capture *>(cap)->got);
    return out;
}

Console::Console() {
    // The sink holds this object's address, so the object must stay where it is until the
    // destructor removes the sink.
    vorn::console_set_sink([this](const vorn::ConsoleLine &l) { lines.push_back(vorn::format_line(l)); });
}
Console::~Console() { vorn::console_set_sink(nullptr); }

}  // namespace testsupport
