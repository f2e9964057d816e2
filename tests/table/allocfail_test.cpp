// allocfail_test.cpp: every store and engine operation that allocates, run again and again with
// one allocation failing, the first, then the second, and so on until one run makes fewer
// allocations than the one that fails. Each run must leave the table exactly as it was (with the
// operation's error) or exactly as asked (with none), and leak nothing once the boxes are gone.
#include "tests/table/support.h"

#include <fstream>
#include <functional>
#include <sstream>

using namespace tabletest;

namespace {


// What a run left beside the table: a file, a returned list, a saved entry, preset messages.
enum class Artifact { absent, whole, broken };

// What one run works on; the case's steps fill in what they use. Everything here is freed
// before the leak check.
struct Fix {
    std::unique_ptr<Box> box;
    vn_dictionary *dict = nullptr;
    vn_binbuf *buf = nullptr;
    long argc = 0;
    vn_atom *argv = nullptr;
    tabledata *store() const { return box->store(); }
    void release() {
        if (argv) sysmem_freeptr(argv);
        argv = nullptr;
        argc = 0;
        if (dict) object_free(dict);
        dict = nullptr;
        if (buf) object_free(buf);
        buf = nullptr;
        box.reset();
        vorn::run_deferred();
    }
};

// The table as the box sees it: the name it is bound to and every value.
struct State {
    std::string name;
    std::vector<int32_t> values;
    bool operator==(const State &) const = default;
};
State state(const Fix &f) { return {f.store()->name->s_name, f.box->values()}; }
std::string show(const State &s) {
    std::ostringstream o;
    o << "'" << s.name << "' [";
    for (size_t i = 0; i < s.values.size() && i < 12; ++i) o << (i ? " " : "") << s.values[i];
    o << (s.values.size() > 12 ? " ...]" : "]");
    return o.str();
}

struct Case {
    const char *name;
    std::string args;                         // the box's creation text
    std::function<void(Fix &)> setup;         // run with no failure
    std::function<vn_err(Fix &)> op;          // the operation under failure
    State after;                              // the table fully changed (name empty: as before)
    vn_err failcode;                          // what op returns when it fails
    const char *failline;                     // a console error holding this, or null for none
    std::function<Artifact(Fix &)> artifact;  // null when the table says it all
};

std::string g_dir;

std::string file_text(const std::string &name) {
    std::ifstream in(g_dir + "/" + name, std::ios::binary);
    if (!in) return {};
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
}
void put_file(const std::string &name, const std::string &data) {
    std::ofstream(g_dir + "/" + name, std::ios::binary | std::ios::trunc) << data;
}

vn_err send(Fix &f, const std::string &msg) {
    f.box->send(msg);
    vorn::run_deferred();
    return VN_ERR_NONE;
}
std::function<vn_err(Fix &)> message(const std::string &msg) {
    return [msg](Fix &f) { return send(f, msg); };
}
// Attributes are set as the inspector and a restored patcher set them.
vn_err setattr(Fix &f, const char *attr, const std::string &value) {
    std::vector<vn_atom> a = atoms(value);
    return object_attr_setvalueof(f.box->obj(), gensym(attr), static_cast<long>(a.size()), a.data());
}
std::function<vn_err(Fix &)> attribute(const char *attr, const std::string &value) {
    return [attr, value](Fix &f) {
        setattr(f, attr, value);  // the box says on the console what went wrong
        return VN_ERR_NONE;
    };
}
std::function<void(Fix &)> resizing(std::function<void(Fix &)> then) {
    return [then](Fix &f) {
        setattr(f, "setresizes", "1");
        then(f);
    };
}

std::function<void(Fix &)> messages(std::vector<std::string> msgs) {
    return [msgs](Fix &f) {
        for (const std::string &m : msgs) send(f, m);
    };
}

using getvalueof_fn = vn_err (*)(vn_object *, long *, vn_atom **);
using setvalueof_fn = vn_err (*)(vn_object *, long, vn_atom *);

vn_err setvalueof(Fix &f, const std::string &values) {
    std::vector<vn_atom> a = atoms(values);
    auto fn = reinterpret_cast<setvalueof_fn>(object_getmethod(f.box->obj(), gensym("setvalueof")));
    return fn(f.box->obj(), static_cast<long>(a.size()), a.data());
}

// Preset messages: each is the box, its class, "set", a start and at most 128 values, in
// order. Whole when they cover every value. None, or the first few when memory ran out
// part-way, count as a preset not taken (the console must say so); anything else is broken.
Artifact preset_messages(Fix &f) {
    auto msgs = vorn::binbuf_messages(f.buf);
    const std::vector<int32_t> v = f.box->values();
    size_t at = 0;
    for (const auto &m : msgs) {
        size_t n = std::min<size_t>(128, v.size() - at);
        if (at >= v.size() || m.size() != n + 4 || atom_getobj(&m[0]) != f.box->obj() ||
            atom_getsym(&m[1]) != gensym("table") || atom_getsym(&m[2]) != gensym("set") ||
            atom_getlong(&m[3]) != static_cast<vn_int>(at))
            return Artifact::broken;
        for (size_t k = 0; k < n; ++k)
            if (atom_getlong(&m[4 + k]) != v[at + k]) return Artifact::broken;
        at += n;
    }
    return at == v.size() ? Artifact::whole : Artifact::absent;
}

std::vector<Case> cases() {
    const std::vector<int32_t> v1234{1, 2, 3, 4};
    auto fill1234 = messages({"set 0 1 2 3 4"});
    return {
        {"resize up", "@size 4", fill1234,
         [](Fix &f) { return tabledata_resize(f.store(), 6); },
         {"", {1, 2, 3, 4, 0, 0}}, VN_ERR_OUT_OF_MEM, nullptr, nullptr},
        {"setvalues with grow", "@size 4", fill1234,
         [](Fix &f) {
             std::vector<vn_atom> a = atoms("2 7 8 9");
             tabledata_setvalues(f.store(), static_cast<long>(a.size()), a.data(), true, true);
             return VN_ERR_NONE;
         },
         // The store's own writer has no way to say it failed; its callers check the size.
         {"", {1, 2, 7, 8, 9}}, VN_ERR_NONE, nullptr, nullptr},
        {"remove", "@size 5", messages({"set 0 1 2 3 4 5"}),
         [](Fix &f) { return tabledata_remove(f.store(), 1, 3); },
         {"", {1, 4, 5}}, VN_ERR_OUT_OF_MEM, nullptr, nullptr},
        {"replace growing", "@size 4", fill1234,
         [](Fix &f) {
             const int32_t v[] = {7, 8, 9};
             return tabledata_replace(f.store(), 1, 2, 3, v);
         },
         {"", {1, 7, 8, 9, 3, 4}}, VN_ERR_OUT_OF_MEM, nullptr, nullptr},
        {"replace shrinking", "@size 5", messages({"set 0 1 2 3 4 5"}),
         [](Fix &f) {
             const int32_t v[] = {9};
             return tabledata_replace(f.store(), 1, 4, 1, v);
         },
         {"", {1, 9, 5}}, VN_ERR_OUT_OF_MEM, nullptr, nullptr},
        {"set resizing", "@size 4", resizing(fill1234), message("set 2 7 8 9"),
         {"", {1, 2, 7, 8, 9}}, VN_ERR_NONE, "set: out of memory", nullptr},
        {"table_data growing", "@size 4", fill1234, attribute("table_data", "3 7 8"),
         {"", {1, 2, 3, 7, 8}}, VN_ERR_NONE, "table_data: out of memory", nullptr},
        {"refer to a new name", "allocfail_old @size 4", fill1234, attribute("name", "allocfail_new"),
         {"allocfail_new", {0, 0, 0, 0}}, VN_ERR_NONE, "out of memory for a table",
         [](Fix &f) {
             // The new name is bound to the box's store, or to nothing at all.
             vn_object *bound = gensym("allocfail_new")->s_thing;
             if (!bound) return Artifact::absent;
             return bound == &f.store()->t_ob ? Artifact::whole : Artifact::broken;
         }},
        {"read a table file", "@size 4",
         [fill1234](Fix &f) {
             fill1234(f);
             put_file("allocfail_in.txt", "table 5 6 7;\n");
         },
         message("read allocfail_in.txt"),
         {"", {5, 6, 7}}, VN_ERR_NONE, "out of memory reading file",
         [](Fix &f) {
             // The file read is remembered only once its values are in.
             std::string remembered = f.store()->filename;
             if (remembered.empty()) return Artifact::absent;
             return remembered == "allocfail_in.txt" ? Artifact::whole : Artifact::broken;
         }},
        {"write a table file", "@size 4",
         [fill1234](Fix &f) {
             fill1234(f);
             put_file("allocfail_out.txt", "table 9 9;\n");
         },
         message("write allocfail_out.txt"),
         {"", v1234}, VN_ERR_NONE, "out of memory writing file",
         [](Fix &) {
             std::string got = file_text("allocfail_out.txt");
             if (got == "table 9 9;\n") return Artifact::absent;
             return got == "table 1 2 3 4;\n" ? Artifact::whole : Artifact::broken;
         }},
        {"getvalueof", "@size 4", fill1234,
         [](Fix &f) {
             auto fn = reinterpret_cast<getvalueof_fn>(
                 object_getmethod(f.box->obj(), gensym("getvalueof")));
             return fn(f.box->obj(), &f.argc, &f.argv);
         },
         {"", v1234}, VN_ERR_OUT_OF_MEM, nullptr,
         [](Fix &f) {
             if (f.argc == 0 && !f.argv) return Artifact::absent;
             if (!f.argv || text(std::vector<vn_atom>(f.argv, f.argv + f.argc)) != "1 2 3 4")
                 return Artifact::broken;
             return Artifact::whole;
         }},
        {"setvalueof resizing", "@size 4", resizing(fill1234),
         [](Fix &f) { return setvalueof(f, "5 6 7 8 9 10"); },
         {"", {5, 6, 7, 8, 9, 10}}, VN_ERR_OUT_OF_MEM, nullptr, nullptr},
        {"setvalueof in place", "@size 4", fill1234,
         [](Fix &f) { return setvalueof(f, "5 6"); },
         {"", {5, 6, 3, 4}}, VN_ERR_OUT_OF_MEM, nullptr, nullptr},
        {"appendtodictionary", "@size 4 @embed 1",
         [fill1234](Fix &f) {
             fill1234(f);
             f.dict = dictionary_new();
         },
         [](Fix &f) {
             module_call<vn_save_fn>(f.box->obj(), gensym("appendtodictionary"), f.dict);
             return VN_ERR_NONE;
         },
         {"", v1234}, VN_ERR_NONE, "out of memory saving",
         [](Fix &f) {
             for (const auto &e : vorn::dictionary_entries(f.dict))
                 if (e.key == gensym("table_data"))
                     return text(e.atoms) == "0 1 2 3 4" ? Artifact::whole : Artifact::broken;
             return Artifact::absent;
         }},
        {"preset", "@size 300",
         [](Fix &f) {
             for (int32_t i = 0; i < 300; ++i) f.store()->values[i] = 7 * i - 50;
             f.buf = binbuf_new();
         },
         [](Fix &f) {
             vn_symbol *p = module_symbols()->s_preset;
             p->s_thing = f.buf;
             f.box->send("preset");
             p->s_thing = nullptr;
             return VN_ERR_NONE;
         },
         {"", {}}, VN_ERR_NONE, "preset: out of memory",
         preset_messages},
    };
}

bool has_error(const std::vector<std::string> &lines, const char *needle) {
    for (const std::string &l : lines)
        if (l.rfind("error", 0) == 0 && l.find(needle) != std::string::npos) return true;
    return false;
}
bool any_error(const std::vector<std::string> &lines) {
    for (const std::string &l : lines)
        if (l.rfind("error", 0) == 0) return true;
    return false;
}

class AllocFail : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { g_dir = scratch_dir(); }
};

TEST_F(AllocFail, EveryOperationFailsWholeOrSucceedsWhole) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        bool finished = false;
        long n = 1;
        for (; n <= 64 && !finished; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
            Console console;
            long live = vorn::mem_live_blocks();
            Fix f;
            f.box = std::make_unique<Box>(c.args);
            ASSERT_NE(f.box->x, nullptr);
            c.setup(f);
            const State before = state(f);
            State after = c.after;
            if (after.name.empty()) after.name = before.name;
            if (after.values.empty()) after.values = before.values;
            console.lines.clear();

            long start = vorn::mem_allocation_count();
            vorn::mem_fail_nth(n);
            vn_err err = c.op(f);
            vorn::mem_fail_nth(0);
            bool reached = vorn::mem_allocation_count() - start >= n;

            const State now = state(f);
            Artifact art = c.artifact ? c.artifact(f) : Artifact::whole;
            EXPECT_NE(art, Artifact::broken);
            bool full = now == after && art == Artifact::whole;
            bool untouched = now == before && (c.artifact ? art == Artifact::absent : true);
            EXPECT_TRUE(full || untouched)
                << "before " << show(before) << ", now " << show(now) << ", asked " << show(after)
                << (console.lines.empty() ? "" : "; console: " + console.lines.back());
            if (full) {
                EXPECT_EQ(err, VN_ERR_NONE);
                EXPECT_FALSE(any_error(console.lines)) << console.lines.front();
            } else if (untouched) {
                EXPECT_EQ(err, c.failcode);
                if (c.failline) {
                    EXPECT_TRUE(has_error(console.lines, c.failline))
                        << "no error about \"" << c.failline << "\"";
                }
            }
            if (!reached) {
                EXPECT_TRUE(full) << "nothing failed, yet the operation did not take place";
                finished = true;
            }
            f.release();
            EXPECT_EQ(vorn::mem_live_blocks(), live) << "leaked blocks";
            EXPECT_EQ(gensym("allocfail_old")->s_thing, nullptr);
            EXPECT_EQ(gensym("allocfail_new")->s_thing, nullptr);
        }
        EXPECT_TRUE(finished) << "the operation never succeeded";
        // A case whose operation allocates nothing would test nothing here.
        EXPECT_GT(n, 2) << "no allocation of the operation failed";
    }
}

}  // namespace
