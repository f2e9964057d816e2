// Attributes: fields of each type, arrays, accessors, clip filters, flags and properties,
// the method registry, and attribute arguments in text and dictionaries.
#include "tests/host/support.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// The tests drive one record class through the attribute calls, then check the dictionary and the
// hash table by themselves. `rec_class` describes the record's fields by offset, and the `Attrs`
// fixture allocates a new record for each test, reading it back as text through `get` and writing
// it through `set`. The class is built once and shared, so properties and extras that a test adds
// to it outlast that test, while field values go with the record. Changing the order or type of
// the attributes affects expectations in several tests.
struct rec {
    vn_object ob;
    uint8_t flag;
    int64_t big;
    int32_t small;
    double ratio;
    vn_symbol *name;
    vn_atom any;
    vn_object *obj;
    double color[4];
    long ncount;
    int64_t list[8];
    long virt;  // behind accessors
    long setter_calls;
};

// Answers ten times the stored number, so a read of 40 after writing 4 proves that the value came
// through this getter and not straight from the field. The atoms it hands out go to the caller,
// and `get` frees them.
vn_err virt_get(vn_object *x, vn_object *, long *argc, vn_atom **argv) {
    char alloc;
    if (atom_alloc(argc, argv, &alloc)) return VN_ERR_OUT_OF_MEM;
    atom_setlong(*argv, reinterpret_cast<rec *>(x)->virt * 10);
    *argc = 1;
    return VN_ERR_NONE;
}
vn_err virt_set(vn_object *x, vn_object *, long argc, vn_atom *argv) {
    auto *r = reinterpret_cast<rec *>(x);
    ++r->setter_calls;
    // The refusal comes before the store, so a negative or empty write leaves `virt` as it was.
    // The test compares the value before and after to confirm this.
    if (argc < 1 || atom_getlong(argv) < 0) return VN_ERR_BAD_ARG;  // the caller gets this code
    r->virt = atom_getlong(argv);
    return VN_ERR_NONE;
}
// Does nothing when called; it gives the class a method named "table", whose registry entry the
// method property test looks up.
void m_dummy(vn_object *) {}

vn_class *rec_class() {
    // A static local runs the lambda on the first call only, so later calls get the same class and
    // do not add the attributes again.
    static vn_class *c = [] {
        vn_class *k = vorn::class_make("rec", nullptr, nullptr, sizeof(rec));
        class_addmethod(k, reinterpret_cast<vn_method>(m_dummy), "table", VN_ARG_END);
        vn_object *clipped = attr_offset_new("big", gensym("long"), 0, nullptr, nullptr, offsetof(rec, big));
        // Both limits are switched on, so 1000 is stored as 100 and -9.5 as -5. The attribute is
        // kept in a variable because the filter is attached to it before it joins the class.
        attr_addfilter_clip(clipped, -5, 100, 1, 1);
        class_addattr(k, attr_offset_new("flag", gensym("char"), 0, nullptr, nullptr, offsetof(rec, flag)));
        class_addattr(k, clipped);
        class_addattr(k, attr_offset_new("small", gensym("int32"), 0, nullptr, nullptr, offsetof(rec, small)));
        // From here until the clear below, attributes added to the class pick up the category
        // "Table": `ratio` and `name` do, `small` before and `any` after do not. Moving an
        // addition across either call changes what the property test finds.
        class_sticky(k, gensym("sticky_attr"), gensym("category"), reinterpret_cast<vn_object *>(gensym("Table")));
        class_addattr(k, attr_offset_new("ratio", gensym("float64"), 0, nullptr, nullptr, offsetof(rec, ratio)));
        class_addattr(k, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, offsetof(rec, name)));
        class_sticky_clear(k, gensym("sticky_attr"), gensym("category"));
        class_addattr(k, attr_offset_new("any", gensym("atom"), 0, nullptr, nullptr, offsetof(rec, any)));
        class_addattr(k, attr_offset_new("obj", gensym("object"), 0, nullptr, nullptr, offsetof(rec, obj)));
        class_addattr(k, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr, nullptr, 0, offsetof(rec, color)));
        // Unlike `color`, this array names a field holding its current length, `ncount`. That is
        // what lets it shrink to three values or to none, while a short write to `color` leaves
        // the remaining elements in place.
        class_addattr(k, attr_offset_array_new("list", gensym("long"), 8, 0, nullptr, nullptr, offsetof(rec, ncount),
                                               offsetof(rec, list)));
        class_addattr(k, attribute_new("virt", gensym("long"), 0, virt_get, virt_set));
        // Shares the storage of `big` under a second name, so that the flags are what differs:
        // reading `hidden` fails although `big` reads normally.
        class_addattr(k, attr_offset_new("hidden", gensym("long"), VN_ATTR_GET_OPAQUE | VN_ATTR_SET_OPAQUE_USER,
                                         nullptr, nullptr, offsetof(rec, big)));
        // The offset equals the record's size, so the field would begin just past its end. Reads
        // and writes by this name must be refused before memory is reached.
        class_addattr(k, attr_offset_new("outside", gensym("long"), 0, nullptr, nullptr, sizeof(rec)));
        return k;
    }();
    return c;
}

class Attrs : public ::testing::Test {
  protected:
    void SetUp() override { r = reinterpret_cast<rec *>(object_alloc(rec_class())); }
    void TearDown() override { object_free(r); }
    // Turns a value into text, or a failure into "err" and its code, so a refused attribute can be
    // compared before and after a write like any other. The null `argv` asks the getter to
    // allocate, which is why the result is freed here.
    std::string get(const char *name) {
        long argc = 0;
        vn_atom *argv = nullptr;
        vn_err e = object_attr_getvalueof(&r->ob, gensym(name), &argc, &argv);
        if (e) return "err " + std::to_string(e);
        std::string s = vorn::atoms_to_text(argc, argv);
        sysmem_freeptr(argv);
        return s;
    }
    // The vector is taken by value because the call wants atoms it may modify. An empty vector
    // passes a count of zero, which empties `list` but is refused by `ratio`.
    vn_err set(const char *name, std::vector<vn_atom> v) {
        return object_attr_setvalueof(&r->ob, gensym(name), (long)v.size(), v.data());
    }
    rec *r;
};

TEST_F(Attrs, FieldsOfEachTypeReadAndWrite) {
    // The rows run in order on one record, so some depend on earlier ones: writing 0.5 to `color`
    // expects the other three numbers from the row above. The checks after the loop also read what
    // the last successful writes left, -5 in `big` and a count of 8 in `list`.
    struct {
        const char *attr;
        std::vector<vn_atom> value;
        const char *expect;  // read back; null when the write is refused
    } cases[] = {
        {"flag", {A(1)}, "1"},
        {"flag", {A(300)}, "255"},          // clamped into a byte
        {"flag", {A(2.7)}, "2"},
        {"big", {A(50)}, "50"},
        {"big", {A(1000)}, "100"},          // clip filter
        {"big", {A(-9.5)}, "-5"},
        {"small", {A((vn_int)1 << 40)}, "2147483647"},  // saturates, no overflow
        {"ratio", {A(3)}, "3."},
        {"name", {A("abc")}, "abc"},
        {"any", {A("w")}, "w"},
        {"any", {A(2.5)}, "2.5"},
        {"color", {A(0.1), A(0.2), A(0.3), A(1)}, "0.1 0.2 0.3 1."},
        {"color", {A(0.5)}, "0.5 0.2 0.3 1."},   // a fixed array keeps the rest
        {"list", {A(1), A(2), A(3)}, "1 2 3"},
        {"list", {}, ""},                          // a counted array can be emptied
        {"list", std::vector<vn_atom>(10, A(7)), "7 7 7 7 7 7 7 7"},  // at most its size
        {"virt", {A(4)}, "40"},
        {"big", {A("x")}, nullptr},
        {"name", {A(1)}, nullptr},
        {"obj", {A(1)}, nullptr},
        {"ratio", {}, nullptr},
        {"virt", {A(-1)}, nullptr},               // the setter's own refusal
        {"nosuch", {A(1)}, nullptr},
        {"outside", {A(1)}, nullptr},              // a field past the record is never touched
    };
    for (auto &c : cases) {
        std::string before = get(c.attr);
        vn_err e = set(c.attr, c.value);
        if (c.expect) {
            EXPECT_EQ(e, VN_ERR_NONE) << c.attr;
            EXPECT_EQ(get(c.attr), c.expect) << c.attr;
        } else {
            EXPECT_NE(e, VN_ERR_NONE) << c.attr;
            EXPECT_EQ(get(c.attr), before) << c.attr;
        }
    }
    EXPECT_EQ(set("virt", {A(-1)}), VN_ERR_BAD_ARG);  // the code reaches the caller as given
    EXPECT_EQ(object_attr_getlong(&r->ob, gensym("big")), -5);
    EXPECT_EQ(object_attr_setfloat(&r->ob, gensym("ratio"), 0.25), VN_ERR_NONE);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(&r->ob, gensym("ratio")), 0.25);
    EXPECT_EQ(object_attr_setsym(&r->ob, gensym("name"), gensym("q")), VN_ERR_NONE);
    EXPECT_EQ(object_attr_getsym(&r->ob, gensym("name")), gensym("q"));
    EXPECT_EQ(r->ncount, 8);
}

TEST_F(Attrs, CallerBuffersAreFilledNoFurtherThanTheirSize) {
    set("color", {A(1), A(2), A(3), A(4)});
    // Room for two atoms where `color` holds four: the call must write two and stop. The pointer
    // check below shows that it used this buffer and did not allocate another.
    vn_atom buf[2] = {A(0), A(0)};
    vn_atom *argv = buf;
    long argc = 2;
    ASSERT_EQ(object_attr_getvalueof(&r->ob, gensym("color"), &argc, &argv), VN_ERR_NONE);
    EXPECT_EQ(argv, buf);
    EXPECT_EQ(vorn::atoms_to_text(argc, argv), "1. 2.");
}

TEST_F(Attrs, FlagsAndPropertiesAreQueryable) {
    vn_class *c = rec_class();
    EXPECT_EQ(get("hidden"), "err " + std::to_string(VN_ERR_GENERIC));  // code cannot read it
    EXPECT_EQ(vorn::class_attr_flags(c, gensym("hidden")), VN_ATTR_GET_OPAQUE | VN_ATTR_SET_OPAQUE_USER);
    EXPECT_EQ(vorn::class_attr_flags(c, gensym("big")), 0);
    // An unknown name gives -1, which keeps it apart from 0, a known attribute with no flags.
    EXPECT_EQ(vorn::class_attr_flags(c, gensym("nosuch")), -1);

    ASSERT_EQ(class_attr_addattr_parse(c, "big", "label", gensym("symbol"), 0, "Table Size"), VN_ERR_NONE);
    ASSERT_EQ(class_attr_addattr_parse(c, "big", "save", gensym("long"), 0, "1"), VN_ERR_NONE);
    ASSERT_EQ(class_attr_addattr_parse(c, "color", "default", gensym("float64"), 0, "0. 0. 0. 1."), VN_ERR_NONE);
    // The format has one letter per value: s a symbol, l a long, d a double. The arguments are
    // variadic and get no conversion, so the 2 must be written 2L to match its letter.
    ASSERT_EQ(class_attr_addattr_format(c, "ratio", "enumvals", gensym("atom"), 0, "sld", gensym("a"), 2L, 0.5),
              VN_ERR_NONE);
    EXPECT_EQ(class_attr_addattr_parse(c, "nosuch", "label", gensym("symbol"), 0, "x"), VN_ERR_NOT_FOUND);
    ConsoleCapture console;
    // The letter q is not accepted, so the call fails and reports one line. The capture starts
    // just above, so that line is the only one counted.
    EXPECT_EQ(class_attr_addattr_format(c, "ratio", "bad", gensym("atom"), 0, "q"), VN_ERR_BAD_ARG);
    EXPECT_EQ(console.lines.size(), 1u);

    struct {
        const char *attr, *prop, *expect;
        int type;
    } props[] = {
        {"big", "label", "Table Size", VN_ATOM_SYM},  // one symbol, as a label reads
        {"big", "save", "1", VN_ATOM_INT},
        {"color", "default", "0. 0. 0. 1.", VN_ATOM_FLOAT},
        {"ratio", "enumvals", "a 2 0.5", VN_ATOM_SYM},
        {"ratio", "category", "Table", VN_ATOM_SYM},  // sticky while it was set
        {"small", "category", nullptr, 0},            // added before
        {"any", "category", nullptr, 0},              // added after the clear
    };
    // Reads every property by two routes, the host's vector and the module's allocated atoms,
    // which must agree. The type is checked as well because a symbol "1" and the integer 1 print
    // alike.
    for (auto &p : props) {
        std::vector<vn_atom> out;
        bool found = vorn::class_attr_property(c, gensym(p.attr), gensym(p.prop), out);
        long argc = 0;
        vn_atom *argv = nullptr;
        vn_err e = class_attr_getproperty(c, gensym(p.attr), gensym(p.prop), &argc, &argv);
        if (!p.expect) {
            EXPECT_FALSE(found) << p.attr << "." << p.prop;
            EXPECT_EQ(e, VN_ERR_NOT_FOUND);
            continue;
        }
        ASSERT_TRUE(found) << p.attr << "." << p.prop;
        EXPECT_EQ(vorn::atoms_to_text((long)out.size(), out.data()), p.expect);
        EXPECT_EQ(out[0].a_type, p.type) << p.attr << "." << p.prop;
        ASSERT_EQ(e, VN_ERR_NONE);
        EXPECT_EQ(vorn::atoms_to_text(argc, argv), p.expect);
        sysmem_freeptr(argv);
    }
    // `big` was created first but added second, so this shows that the order follows the adding
    // and not the creation.
    EXPECT_EQ(vorn::class_attr_names(c).front(), gensym("flag"));  // in order of adding
}

TEST_F(Attrs, MethodRegistryCarriesMethodProperties) {
    vn_hashtab *methods = reinterpret_cast<vn_hashtab *>(class_extra_lookup(rec_class(), gensym("methods")));
    ASSERT_NE(methods, nullptr);
    vn_object *m = nullptr;
    ASSERT_EQ(hashtab_lookup(methods, gensym("table"), &m), VN_ERR_NONE);
    ASSERT_NE(m, nullptr);
    // The property is put on the object found in the table and then read through the class, which
    // proves that both lead to the same method entry.
    EXPECT_EQ(object_addattr_parse(m, "undocumented", gensym("long"), 0, "1"), VN_ERR_NONE);
    std::vector<vn_atom> out;
    ASSERT_TRUE(vorn::class_method_property(rec_class(), gensym("table"), gensym("undocumented"), out));
    EXPECT_EQ(vorn::atoms_to_text((long)out.size(), out.data()), "1");
    EXPECT_FALSE(vorn::class_method_property(rec_class(), gensym("table"), gensym("label"), out));
    EXPECT_EQ(hashtab_lookup(methods, gensym("nosuch"), &m), VN_ERR_NOT_FOUND);
    // `m` still pointed at the method from the earlier lookup, so a failed lookup must clear it
    // and not leave the old pointer behind.
    EXPECT_EQ(m, nullptr);
    // Other class extras are kept by key.
    vn_dictionary *d = dictionary_new();
    EXPECT_EQ(class_extra_store(rec_class(), gensym("legacydefaults"), d), VN_ERR_NONE);
    EXPECT_EQ(class_extra_lookup(rec_class(), gensym("legacydefaults")), d);
    EXPECT_EQ(class_extra_lookup(rec_class(), gensym("other")), nullptr);
}

TEST_F(Attrs, AttributeArgumentsAndDictionaries) {
    std::vector<std::vector<vn_atom>> msgs;
    ASSERT_TRUE(vorn::text_to_messages("foo 3 @big 7 @color 1 0 0 1 @@ 2 @name x y @list", msgs, nullptr));
    std::vector<vn_atom> &a = msgs[0];
    short n = (short)a.size();
    // Counts the atoms ahead of the first attribute name: "foo" and 3 come before "@big", hence 2.
    EXPECT_EQ(attr_args_offset(n, a.data()), 2);
    EXPECT_EQ(attr_args_offset(0, nullptr), 0);

    vn_dictionary *d = dictionary_new();
    attr_args_dictionary(d, n, a.data());
    auto entries = vorn::dictionary_entries(d);
    std::vector<std::string> got;
    for (auto &e : entries) got.push_back(std::string(e.key->s_name) + "=" + vorn::atoms_to_text((long)e.atoms.size(), e.atoms.data()));
    // "@@" is longer than 1, so it names the attribute "@"; "@list" alone has no values.
    EXPECT_EQ(got, (std::vector<std::string>{"big=7", "color=1 0 0 1", "@=2", "name=x y", "list="}));

    ConsoleCapture console;
    set("list", {A(5)});
    // `list` holds a 5 beforehand, so that "@list" without values visibly empties it. `name`
    // receives two atoms and keeps the first, and the unknown "@" is reported without stopping the
    // attributes after it.
    attr_args_process(&r->ob, n, a.data());
    EXPECT_EQ(get("big"), "7");
    EXPECT_EQ(get("color"), "1. 0. 0. 1.");
    EXPECT_EQ(get("name"), "x");
    EXPECT_EQ(get("list"), "");
    EXPECT_EQ(console.lines, std::vector<std::string>{"error rec: no attribute \"@\""});

    vn_dictionary *d2 = dictionary_new();
    dictionary_appendlong(d2, gensym("big"), 1000);  // clipped as any write is
    dictionary_appendsym(d2, gensym("unrelated"), gensym("z"));
    dictionary_appendfloat(d2, gensym("ratio"), 0.75);
    attr_dictionary_process(&r->ob, d2);
    EXPECT_EQ(get("big"), "100");
    EXPECT_EQ(get("ratio"), "0.75");
    EXPECT_EQ(console.lines.size(), 1u);  // entries that are no attribute are left alone
    object_free(d);
    object_free(d2);
}

TEST(Dictionary, EntriesKeepTheirOrderAndReplaceInPlace) {
    vn_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    dictionary_appendsym(d, gensym("b"), gensym("x"));
    // Stores a float under a key that already holds an integer: the count stays at three and "a"
    // stays first. Read as an integer the 2.5 becomes 2, but asking for it as a symbol is an
    // error, since numbers are not turned into symbols.
    dictionary_appendfloat(d, gensym("a"), 2.5);
    vn_atom v[2] = {A(1), A("y")};
    dictionary_appendatoms(d, gensym("c"), 2, v);
    auto e = vorn::dictionary_entries(d);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].key, gensym("a"));
    vn_int n;
    double f;
    vn_symbol *s;
    EXPECT_EQ(dictionary_getlong(d, gensym("a"), &n), VN_ERR_NONE);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(dictionary_getfloat(d, gensym("a"), &f), VN_ERR_NONE);
    EXPECT_EQ(f, 2.5);
    EXPECT_EQ(dictionary_getsym(d, gensym("b"), &s), VN_ERR_NONE);
    EXPECT_EQ(s, gensym("x"));
    EXPECT_EQ(dictionary_getsym(d, gensym("a"), &s), VN_ERR_BAD_ARG);
    EXPECT_EQ(dictionary_getlong(d, gensym("none"), &n), VN_ERR_NOT_FOUND);
    long argc;
    vn_atom *argv;
    EXPECT_EQ(dictionary_getatoms(d, gensym("c"), &argc, &argv), VN_ERR_NONE);
    EXPECT_EQ(vorn::atoms_to_text(argc, argv), "1 y");
    EXPECT_EQ(dictionary_deleteentry(d, gensym("a")), VN_ERR_NONE);
    EXPECT_EQ(dictionary_hasentry(d, gensym("a")), 0);
    EXPECT_EQ(dictionary_getentrycount(d), 2);
    EXPECT_EQ(dictionary_appendlong(nullptr, gensym("a"), 1), VN_ERR_BAD_ARG);
    object_free(d);
}

// A table of the module's holds pointers only: neither a replaced object nor, when the table
// is freed, the stored one is freed with it (the sanitizer pass sees a double free otherwise).
TEST(Hashtab, HoldsPointersTheCallerStillOwns) {
    vn_hashtab *h = hashtab_new(0);
    ASSERT_NE(h, nullptr);
    vn_dictionary *a = dictionary_new(), *b = dictionary_new();
    EXPECT_EQ(hashtab_store(h, gensym("k"), a), VN_ERR_NONE);
    // The second store under the same key replaces `a` with `b`, so both cases are set up: an
    // object pushed out of the table and one still in it when it is freed.
    EXPECT_EQ(hashtab_store(h, gensym("k"), b), VN_ERR_NONE);
    vn_object *got = nullptr;
    EXPECT_EQ(hashtab_lookup(h, gensym("k"), &got), VN_ERR_NONE);
    EXPECT_EQ(got, b);
    EXPECT_EQ(hashtab_store(nullptr, gensym("k"), a), VN_ERR_BAD_ARG);
    EXPECT_EQ(hashtab_store(h, nullptr, a), VN_ERR_BAD_ARG);
    object_free(h);
    // Writing to both dictionaries after the table is gone shows that they are still alive, and
    // the test then frees each one itself.
    EXPECT_EQ(dictionary_appendlong(a, gensym("x"), 1), VN_ERR_NONE);
    EXPECT_EQ(dictionary_appendlong(b, gensym("x"), 1), VN_ERR_NONE);
    object_free(a);
    object_free(b);
}

}  // namespace
