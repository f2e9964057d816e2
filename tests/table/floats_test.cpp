// floats_test.cpp: a float becomes a table value by one rule on every path that stores atoms:
// the atom's integer reading (toward zero, saturating at 64 bits), then its low 32 bits. One
// table of floats goes through each path and must come out the same.
#include "tests/table/support.h"

#include <fstream>
#include <functional>

using namespace tabletest;

namespace {

struct FloatCase {
    const char *text;  // as typed: each reads as a float atom
    int32_t value;
};
const FloatCase kFloats[] = {
    {"1e26", -1},                // saturates at 2^63 - 1, whose low 32 bits are all ones
    {"-1e26", 0},                // saturates at -2^63
    {"3e9", -1294967296},        // low 32 bits
    {"-3e9", 1294967296},
    {"2.9", 2},                  // toward zero
    {"-2.9", -2},
    {"-0.5", 0},
    {"4294967296.5", 0},
    {"1e12", -727379968},
    {"2147483647.9", 2147483647},
};
constexpr int32_t kCount = sizeof kFloats / sizeof kFloats[0];

std::string floats_text() {
    std::string s;
    for (const FloatCase &c : kFloats) s += std::string(s.empty() ? "" : " ") + c.text;
    return s;
}
std::vector<int32_t> expected() {
    std::vector<int32_t> v;
    for (const FloatCase &c : kFloats) v.push_back(c.value);
    return v;
}

// Binds a dictionary as the host does while it restores a saved box.
struct Restoring {
    vn_dictionary *d = dictionary_new();
    vn_object *old = module_symbols()->s_dictionary->s_thing;
    Restoring() { module_symbols()->s_dictionary->s_thing = d; }
    ~Restoring() {
        module_symbols()->s_dictionary->s_thing = old;
        object_free(d);
    }
};

using setvalueof_fn = vn_err (*)(vn_object *, long, vn_atom *);

struct Path {
    const char *name;
    // Puts the floats into the table of kCount values that box holds, or makes the box.
    std::function<void(std::unique_ptr<Box> &)> run;
};

std::unique_ptr<Box> fresh() { return std::make_unique<Box>("@size " + std::to_string(kCount)); }

const Path kPaths[] = {
    {"set message", [](auto &b) { b = fresh(); b->send("set 0 " + floats_text()); }},
    {"list message",
     [](auto &b) {
         b = fresh();
         std::string pairs;
         for (int32_t i = 0; i < kCount; ++i) pairs += " " + std::to_string(i) + " " + kFloats[i].text;
         b->send("list" + pairs);
     }},
    {"in1 then int",
     [](auto &b) {
         b = fresh();
         for (int32_t i = 0; i < kCount; ++i) {
             b->send(std::string("in1 ") + kFloats[i].text);
             b->send(std::to_string(i));
         }
     }},
    {"load mode",
     [](auto &b) {
         b = fresh();
         b->send("load");
         for (const FloatCase &c : kFloats) b->send(std::string("int ") + c.text);
     }},
    {"table file, text",
     [](auto &b) {
         std::ofstream(scratch_dir() + "/fl_text.txt") << "table " << floats_text() << " ;\n";
         b = fresh();
         b->send("read fl_text.txt");
         vorn::run_deferred();
     }},
    {"table file, binary",
     [](auto &b) {
         std::vector<vn_atom> a = atoms("table " + floats_text());
         vn_binbuf *buf = binbuf_new();
         binbuf_set(buf, nullptr, static_cast<long>(a.size()), a.data());
         EXPECT_EQ(binbuf_write(buf, "fl_binary.vbin", path_getdefault(), 1), VN_ERR_NONE);
         object_free(buf);
         b = fresh();
         b->send("read fl_binary.vbin");
         vorn::run_deferred();
     }},
    {"stored value",
     [](auto &b) {
         b = fresh();
         std::vector<vn_atom> a = atoms(floats_text());
         auto f = reinterpret_cast<setvalueof_fn>(object_getmethod(b->obj(), gensym("setvalueof")));
         EXPECT_EQ(f(b->obj(), static_cast<long>(a.size()), a.data()), VN_ERR_NONE);
     }},
    {"preset recall",
     [](auto &b) {
         // The host sends a preset message back with the recall selector.
         b = fresh();
         std::vector<vn_atom> a = atoms("0 " + floats_text());
         object_method_typed(b->obj(), module_symbols()->s_set, static_cast<long>(a.size()),
                             a.data(), nullptr);
     }},
    {"saved table_data",
     [](auto &b) {
         Restoring r;
         std::vector<vn_atom> a = atoms("0 " + floats_text());
         dictionary_appendatoms(r.d, gensym("table_data"), static_cast<long>(a.size()), a.data());
         b = std::make_unique<Box>("@size 2");
     }},
    {"table_data attribute",
     [](auto &b) {
         b = fresh();
         std::vector<vn_atom> a = atoms("0 " + floats_text());
         object_attr_setvalueof(b->obj(), gensym("table_data"), static_cast<long>(a.size()), a.data());
     }},
};

TEST(TableFloats, OneReadingOnEveryPath) {
    scratch_dir();
    for (const Path &p : kPaths) {
        SCOPED_TRACE(p.name);
        Console console;
        std::unique_ptr<Box> b;
        p.run(b);
        ASSERT_TRUE(b && b->x);
        EXPECT_EQ(b->values(), expected());
        EXPECT_TRUE(console.lines.empty()) << console.lines[0];
    }
}

}  // namespace
