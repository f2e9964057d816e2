// Engine state and binding: creation arguments, shared stores, rebinding, attributes,
// notifications and the coalesced redraw.
#include "tests/engine/fixture.h"

using namespace enginetest;

namespace {

vn_symbol *sym(const char *s) { return gensym(s); }

TEST(Binding, TwoEnginesOnOneNameShareOneStore) {
    {
        Obj a = table("shared1 @size 10", "a");
        Obj b = table("shared1", "b");
        ASSERT_TRUE(a.p && b.p);
        EXPECT_EQ(store(a), store(b));
        EXPECT_EQ(store(a)->refcount, 2);
        EXPECT_EQ(sym("shared1")->s_thing, &store(a)->t_ob);
        Watch wb = watch(b);
        send(a, "in1 77");
        send(a, "int 4");
        send(b, "int 4");
        EXPECT_EQ(wb.ints(), std::vector<vn_int>{77});
        a.reset();
        EXPECT_EQ(store(b)->refcount, 1);
        EXPECT_EQ(store(b)->values[4], 77);
    }
    // The last release freed the store and cleared the name.
    EXPECT_EQ(sym("shared1")->s_thing, nullptr);
    Obj c = table("shared1 @size 20", "c");
    EXPECT_EQ(store(c)->size, 20);
    EXPECT_EQ(store(c)->refcount, 1);
    EXPECT_EQ(values(store(c)), std::vector<int32_t>(20, 0));
}

struct ArgsCase {
    const char *text;
    const char *name;
    int32_t left, top, right, bottom, flags, range, size;
};
const ArgsCase kArgs[] = {
    {"", "", 100, 100, 400, 400, 0, 128, 128},
    {"64 foo", "foo", 100, 100, 400, 400, 0, 64, 128},
    {"foo", "foo", 100, 100, 400, 400, 0, 128, 128},
    {"-5", "", 100, 100, 400, 400, 0, 1, 128},
    {"50 10 10 300 300 103", "", 10, 10, 300, 300, 3, 128, 50},
    {"50 10 10 300 300 1 foo", "foo", 10, 10, 300, 300, 1, 128, 50},
    {"50 10 10 300 300 -7", "", 10, 10, 300, 300, 0, 128, 50},
    {"50 10 10 40 300 0", "", 0, 0, 1024, 1024, 0, 128, 50},    // narrower than 50
    {"50 10 10 300 59 0", "", 0, 0, 1024, 1024, 0, 128, 50},    // lower than 50
    {"50 -1 10 300 300 16", "", 0, 0, 1024, 1024, 16, 128, 50},  // left edge off the screen
    {"50 2147483600 10 2147483647 300 0", "", 0, 0, 1024, 1024, 0, 128, 50},
    {"0 10 10 300 300 0", "", 10, 10, 300, 300, 0, 128, 1},     // size floor of 1
    {"foo @size 10", "foo", 100, 100, 400, 400, 0, 128, 10},
    {"@size -3", "", 100, 100, 400, 400, 0, 128, 1},
    {"@name bar @range 7 @signed 1 @notename 1 @embed 1", "bar", 100, 100, 400, 400, 26, 7, 128},
    {"@signed 0 @embed 0", "", 100, 100, 400, 400, 0, 128, 128},
    {"9 baz @name bar", "baz", 100, 100, 400, 400, 0, 9, 128},  // leading name wins
    {"1.5 foo", "", 100, 100, 400, 400, 0, 128, 128},           // a float is neither form
    // Ranges are narrowed to 32 bits, then floored at 1: none is 0 or below.
    {"@range 0", "", 100, 100, 400, 400, 0, 1, 128},
    {"@range -3", "", 100, 100, 400, 400, 0, 1, 128},
    {"@range 2.5", "", 100, 100, 400, 400, 0, 2, 128},
    {"4294967296 foo", "foo", 100, 100, 400, 400, 0, 1, 128},
    {"-2147483648", "", 100, 100, 400, 400, 0, 1, 128},
    // A typed size or range that 32 bits cannot hold, or not a number: the default.
    {"@size x", "", 100, 100, 400, 400, 0, 128, 128},
    {"@size 100000000000 @range 4294967296", "", 100, 100, 400, 400, 0, 128, 128},
    {"@range nine @size 12", "", 100, 100, 400, 400, 0, 128, 12},
};

TEST(Parseargs, TableOfCases) {
    for (const ArgsCase &c : kArgs) {
        SCOPED_TRACE(c.text);
        std::vector<vn_atom> a = atoms(c.text);
        commontable_args r = commontable_parseargs(static_cast<long>(a.size()), a.data());
        EXPECT_STREQ(r.name->s_name, c.name);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.bottom, c.bottom);
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_EQ(r.range, c.range);
        EXPECT_EQ(r.size, c.size);
    }
}

TEST(Creation, NewStoreTakesArgumentsAndTheRecordItsFlags) {
    Obj o = table("50 10 20 300 400 27", "t");  // 27: editor, signed, note names, embed
    commontable *x = ct(o);
    EXPECT_EQ(store(o)->size, 50);
    EXPECT_EQ(store(o)->issigned, 1);
    EXPECT_EQ(store(o)->notename, 1);
    EXPECT_EQ(x->embed, 1);
    EXPECT_EQ(x->editoronload, 1);
    EXPECT_EQ(std::vector<int32_t>(x->editorrect, x->editorrect + 4),
              (std::vector<int32_t>{10, 20, 290, 380}));
    EXPECT_EQ(vorn::object_inlet_count(o.p), 2);
    EXPECT_EQ(vorn::object_outlet_count(o.p), 2);
    // Outlet 0 is the value outlet, outlet 1 the bang outlet.
    Watch w0 = watch(o, 0), w1 = watch(o, 1);
    send(o, "length");
    outlet_bang(x->bangoutlet);
    EXPECT_EQ(w0.take(), std::vector<std::string>{"50"});
    EXPECT_EQ(w1.take(), std::vector<std::string>{"bang"});
}

TEST(Creation, TypedAttributesItDoesNotReadAreReportedAndTheBoxKept) {
    Console con;
    Obj o = table("cr_warn @size 300 @setresizes 1 @filename foo @bogus 3", "r");
    ASSERT_TRUE(o.p);
    EXPECT_EQ(con.take(), (std::vector<std::string>{
                              "warn r: @setresizes is not read when the box is made; ignored",
                              "warn r: @filename is not read when the box is made; ignored",
                              "warn r: @bogus: no such attribute; ignored"}));
    EXPECT_EQ(store(o)->size, 300);
    EXPECT_EQ(ct(o)->setresizes, 0);
    EXPECT_EQ(store(o)->filename[0], '\0');
    // What creation reads passes without a word; a size that is no number says why the
    // default stands.
    Obj p = table("@name cr_quiet @range 5 @signed 1 @notename 1 @embed 1 @size 7", "q");
    EXPECT_TRUE(con.take().empty());
    Obj q = table("@size x", "s");
    ASSERT_TRUE(q.p);
    EXPECT_EQ(con.take(), std::vector<std::string>{"error s: size: \"x\" is not a number"});
    EXPECT_EQ(store(q)->size, 128);
}

// A box made from a saved patcher gets its saved attributes after creation: those are not
// reported; what the saved dictionary lacks still is.
TEST(Creation, RestoredBoxReportsOnlyWhatItsSavedAttributesLack) {
    vn_dictionary *d = dictionary_new();
    ASSERT_TRUE(d);
    dictionary_appendlong(d, sym("setresizes"), 1);
    vn_symbol *bound = module_symbols()->s_dictionary;
    vn_object *old = bound->s_thing;
    bound->s_thing = d;
    Console con;
    Obj o = table("@setresizes 1 @bogus 2", "r");
    bound->s_thing = old;
    EXPECT_EQ(con.take(), std::vector<std::string>{"warn r: @bogus: no such attribute; ignored"});
    object_free(d);
}

TEST(Creation, SecondBoxOnANameLeavesTheStoreAsItIs) {
    Obj a = table("joined @size 10", "a");
    Obj b = table("5 joined @size 20 @signed 1 @notename 1", "b");
    EXPECT_EQ(store(b), store(a));
    EXPECT_EQ(store(a)->size, 10);
    EXPECT_EQ(store(a)->range, 128);
    EXPECT_EQ(store(a)->issigned, 0);
    EXPECT_EQ(store(a)->notename, 0);
}

TEST(Creation, NameHeldByAnotherClassGivesAPrivateTable) {
    Obj holder = make_capture();
    sym("heldname")->s_thing = holder.p;
    Console con;
    Obj o = table("heldname @size 12", "t");
    EXPECT_EQ(con.take(), std::vector<std::string>{"error t: heldname: already exists as a capture"});
    ASSERT_TRUE(store(o));
    EXPECT_EQ(store(o)->name, empty_symbol());
    EXPECT_EQ(store(o)->size, 12);
    EXPECT_EQ(sym("heldname")->s_thing, holder.p);
    Watch w = watch(o);
    send(o, "list 3 9");
    send(o, "3");
    EXPECT_EQ(w.ints(), std::vector<vn_int>{9});
    sym("heldname")->s_thing = nullptr;
}

TEST(Refer, Cases) {
    Obj holder = make_capture();
    sym("refer_held")->s_thing = holder.p;
    Obj other = table("refer_other @size 7", "other");
    Obj named = table("refer_named @size 30", "t");
    tabledata *first = store(named);
    Console con;

    send(named, "refer refer_named");  // the current name: nothing
    EXPECT_EQ(store(named), first);
    send(named, "refer refer_nosuch");
    send(named, "refer refer_held");
    EXPECT_EQ(con.take(), (std::vector<std::string>{"warn t: refer: refer_nosuch is not a table",
                                                     "warn t: refer: refer_held is not a table"}));
    EXPECT_EQ(store(named), first);
    EXPECT_EQ(sym("refer_nosuch")->s_thing, nullptr);

    // To an existing table: joins it, the old store goes with its last reference, and every
    // engine on the new store hears of the change.
    long before = redraws(other);
    send(named, "refer refer_other");
    EXPECT_EQ(store(named), store(other));
    EXPECT_EQ(store(other)->refcount, 2);
    EXPECT_EQ(store(other)->size, 7);
    EXPECT_EQ(sym("refer_named")->s_thing, nullptr);
    vorn::advance(100);
    EXPECT_EQ(redraws(other), before + 1);

    // To the empty symbol: a new private table of the same size; again: nothing.
    send(named, "refer");
    tabledata *priv = store(named);
    EXPECT_NE(priv, store(other));
    EXPECT_EQ(priv->name, empty_symbol());
    EXPECT_EQ(priv->size, 7);
    EXPECT_EQ(store(other)->refcount, 1);
    send(named, "refer");
    EXPECT_EQ(store(named), priv);
    EXPECT_TRUE(con.take().empty());

    // A new table that cannot be made leaves the box on the table it has.
    vorn::mem_fail_nth(1);
    commontable_refer(ct(named), sym("refer_fresh"), true, false);
    vorn::mem_fail_nth(0);
    EXPECT_EQ(con.take(), std::vector<std::string>{"error t: out of memory for a table of 7 values"});
    EXPECT_EQ(store(named), priv);
    EXPECT_EQ(priv->refcount, 1);
    EXPECT_EQ(sym("refer_fresh")->s_thing, nullptr);
    sym("refer_held")->s_thing = nullptr;
}

TEST(NameAttribute, RebindsWithoutCheckAndKeepsATableOnAClash) {
    Obj holder = make_capture();
    sym("nameattr_held")->s_thing = holder.p;
    Obj o = table("nameattr_a", "t");
    Console con;
    // An unbound name is created (no check), unlike `refer`.
    EXPECT_EQ(object_attr_setsym(o.p, g_words.name, sym("nameattr_b")), VN_ERR_NONE);
    EXPECT_EQ(store(o)->name, sym("nameattr_b"));
    EXPECT_EQ(object_attr_getsym(o.p, g_words.name), sym("nameattr_b"));
    tabledata *b = store(o);
    object_attr_setsym(o.p, g_words.name, sym("nameattr_held"));
    EXPECT_EQ(store(o), b);
    EXPECT_EQ(con.take(),
              std::vector<std::string>{"error t: nameattr_held: already exists as a capture"});
    {
        // While the host restores saved attributes the box is already bound.
        vorn::EventContextScope outer(VN_EVENT_KIND_PATCHER, VN_EVENT_CODE_RESTORE_ATTRS);
        vorn::EventContextScope inner(1, 1);
        object_attr_setsym(o.p, g_words.name, sym("nameattr_c"));
        EXPECT_EQ(store(o), b);
    }
    {
        vorn::EventContextScope other(VN_EVENT_KIND_PATCHER, 1);
        object_attr_setsym(o.p, g_words.name, sym("nameattr_c"));
        EXPECT_EQ(store(o)->name, sym("nameattr_c"));
    }
    // Written without a value: a private table.
    object_attr_setvalueof(o.p, g_words.name, 0, nullptr);
    EXPECT_EQ(store(o)->name, empty_symbol());
    sym("nameattr_held")->s_thing = nullptr;
}

TEST(Setdata, RebindsToAGivenStoreAndSurvivesTheSameStore) {
    Obj a = table("setdata_a", "a");
    Obj b = table("setdata_b", "b");
    commontable_setdata(ct(b), store(a));
    EXPECT_EQ(store(b), store(a));
    EXPECT_EQ(store(a)->refcount, 2);
    EXPECT_EQ(sym("setdata_b")->s_thing, nullptr);
    a.reset();
    // The only reference, given again: the store must stay alive.
    commontable_setdata(ct(b), store(b));
    EXPECT_EQ(store(b)->refcount, 1);
    EXPECT_EQ(sym("setdata_a")->s_thing, &store(b)->t_ob);
    send(b, "const 3");
    EXPECT_EQ(store(b)->values[0], 3);
}

// Sizes and ranges: a number that 32 bits hold, floored; anything else is refused with the
// reason and changes nothing (a symbol would read as 0, a larger number as its low bits).
struct SizeRangeCase {
    const char *attr;
    const char *value;
    int32_t expect;
    const char *error;  // null: accepted
};
TEST(Attributes, SizeAndRangeFloorsAndRefusals) {
    const SizeRangeCase kCases[] = {
        {"size", "1", 2, nullptr},
        {"size", "0", 2, nullptr},
        {"size", "-5", 2, nullptr},
        {"size", "-2147483648", 2, nullptr},
        {"size", "300", 300, nullptr},
        {"size", "3", 3, nullptr},
        {"size", "10.9", 10, nullptr},  // a float toward zero
        {"size", "x", 100, "error t: size: \"x\" is not a number"},
        {"size", "4294967306", 100, "error t: size: 4294967306 is beyond 32 bits"},
        {"size", "2147483648", 100, "error t: size: 2147483648 is beyond 32 bits"},
        {"size", "-100000000000", 100, "error t: size: -100000000000 is beyond 32 bits"},
        {"size", "1e11", 100, "error t: size: 1e+11 is beyond 32 bits"},
        {"range", "1", 2, nullptr},
        {"range", "-3", 2, nullptr},
        {"range", "500", 500, nullptr},
        {"range", "2147483647", 2147483647, nullptr},
        {"range", "-2147483648", 2, nullptr},
        {"range", "2147483648", 128, "error t: range: 2147483648 is beyond 32 bits"},
        {"range", "foo", 128, "error t: range: \"foo\" is not a number"},
    };
    for (const SizeRangeCase &c : kCases) {
        SCOPED_TRACE(std::string(c.attr) + " " + c.value);
        Obj o = table("@size 100", "t");
        ASSERT_TRUE(o.p);
        store(o)->values[1] = 41;
        Console con;
        std::vector<vn_atom> v = atoms(c.value);
        vn_err e = object_attr_setvalueof(o.p, sym(c.attr), static_cast<long>(v.size()), v.data());
        EXPECT_EQ(object_attr_getlong(o.p, sym(c.attr)), c.expect);
        EXPECT_EQ(store(o)->size, std::string(c.attr) == "size" ? c.expect : 100);
        EXPECT_EQ(store(o)->values[1], 41);  // kept across resizes
        vorn::advance(500);
        if (c.error) {
            EXPECT_NE(e, VN_ERR_NONE);
            EXPECT_EQ(con.take(), std::vector<std::string>{c.error});
            EXPECT_EQ(redraws(o), 0);  // nothing changed, nothing announced
        } else {
            EXPECT_EQ(e, VN_ERR_NONE);
            EXPECT_TRUE(con.take().empty());
            EXPECT_EQ(redraws(o), 1);  // announced in every case: the redraw follows
        }
    }
}

TEST(Attributes, FlagsAndRecordFields) {
    Obj o = table("", "t");
    // On or off: any number but 0 is on, kept as 1 (256 is not off, as its low 8 bits were).
    object_attr_setlong(o.p, sym("signed"), 256);
    object_attr_setlong(o.p, sym("notename"), 1);
    object_attr_setlong(o.p, sym("setresizes"), 2);
    object_attr_setlong(o.p, sym("embed"), -1);
    EXPECT_EQ(store(o)->issigned, 1);
    EXPECT_EQ(store(o)->notename, 1);
    EXPECT_EQ(ct(o)->setresizes, 1);
    EXPECT_EQ(ct(o)->embed, 1);
    EXPECT_EQ(object_attr_getlong(o.p, sym("embed")), 1);
    object_attr_setlong(o.p, sym("embed"), 0);
    EXPECT_EQ(ct(o)->embed, 0);
    Console con;
    EXPECT_NE(object_attr_setvalueof(o.p, g_words.size, 0, nullptr), VN_ERR_NONE);
    EXPECT_EQ(con.take(), std::vector<std::string>{"error t: size: missing value"});
    EXPECT_EQ(store(o)->size, 128);
}

TEST(Attributes, TableDataGrowsAndWrites) {
    Obj o = table("@size 128", "t");
    std::vector<vn_atom> a = atoms("126 1 2 3");
    object_attr_setvalueof(o.p, sym("table_data"), static_cast<long>(a.size()), a.data());
    EXPECT_EQ(store(o)->size, 129);
    EXPECT_EQ(store(o)->values[126], 1);
    EXPECT_EQ(store(o)->values[128], 3);
    a = atoms("-4 9 8");
    object_attr_setvalueof(o.p, sym("table_data"), static_cast<long>(a.size()), a.data());
    EXPECT_EQ(store(o)->values[0], 9);
    EXPECT_EQ(store(o)->values[1], 8);
    EXPECT_EQ(store(o)->size, 129);  // never made smaller

    // Values that cannot be held are reported and change nothing.
    Console con;
    store(o)->values[5] = 55;
    a = atoms("2147483647 1 2");
    object_attr_setvalueof(o.p, sym("table_data"), static_cast<long>(a.size()), a.data());
    a = atoms("1000 1");
    vorn::mem_fail_nth(1);
    object_attr_setvalueof(o.p, sym("table_data"), static_cast<long>(a.size()), a.data());
    vorn::mem_fail_nth(0);
    EXPECT_EQ(con.take(), (std::vector<std::string>{
                              "error t: table_data: 2147483649 values are more than a table holds",
                              "error t: table_data: out of memory for 1001 values"}));
    EXPECT_EQ(store(o)->size, 129);
    EXPECT_EQ(store(o)->values[5], 55);
}

TEST(Redraw, OneRedrawPerBurstAt100AndAt500AboveTheBoundary) {
    struct Case {
        const char *text;
        double delay;
    };
    for (const Case &c : {Case{"@size 256", 100}, Case{"@size 257", 500}}) {
        SCOPED_TRACE(c.text);
        Obj o = table(c.text, "t");
        vorn::advance(1000);
        reset_redraws(o);
        for (int i = 0; i < 5; ++i) send(o, "list " + std::to_string(i) + " 1");
        vorn::advance(c.delay - 1);
        EXPECT_EQ(redraws(o), 0);
        vorn::advance(1);
        EXPECT_EQ(redraws(o), 1);
        EXPECT_EQ(ct(o)->redrawpending, 0);
        vorn::advance(2000);
        EXPECT_EQ(redraws(o), 1);
        // A later change schedules the next one.
        send(o, "const 2");
        vorn::advance(c.delay);
        EXPECT_EQ(redraws(o), 2);
    }
}

TEST(Redraw, EveryEngineOnTheStoreRedrawsItsEditBox) {
    Obj a = table("redraw_two", "a");
    Obj b = table("redraw_two", "b");
    Obj box = table("", "editbox");  // any object of the host can be the box to redraw
    Obj none = table("redraw_two", "none");
    ct(a)->editbox = box.p;
    ct(none)->editbox = nullptr;  // as a table box without its editor window
    vorn::advance(1000);
    for (const Obj *o : {&a, &b, &box, &none}) reset_redraws(*o);
    send(b, "list 0 5");
    send(a, "list 1 5");
    ASSERT_EQ(ct(none)->redrawpending, 1);
    vorn::advance(100);
    EXPECT_EQ(redraws(box), 1);  // a's edit box, and only through a: its own store is unchanged
    EXPECT_EQ(redraws(a), 0);
    EXPECT_EQ(redraws(b), 1);
    EXPECT_EQ(redraws(none), 0);
    for (const Obj *o : {&a, &b, &none}) EXPECT_EQ(ct(*o)->redrawpending, 0);
    // Notifications from another store or of another kind are not the engine's.
    EXPECT_EQ(commontable_notify(ct(a), &store(box)->t_ob, module_symbols()->s_modified), 0);
    EXPECT_EQ(commontable_notify(ct(a), &store(a)->t_ob, module_symbols()->s_free), 0);
    EXPECT_EQ(ct(a)->redrawpending, 0);
}

TEST(Notify, RelaysTheChangeToTheOwnersClients) {
    Obj o = table("", "t");
    object_register(module_symbols()->s_nobox, symbol_unique(), o.p);
    Obj observer = table("", "observer");  // stands for the editor window
    ASSERT_EQ(object_attach_byptr(observer.p, o.p), VN_ERR_NONE);
    send(o, "list 1 1");
    std::vector<testtable::Note> &heard = *tt(observer)->notes;
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].msg, module_symbols()->s_modified);
    EXPECT_EQ(heard[0].sender, o.p);
    // The client's own engine ignores it: the sender is not its store.
    vorn::advance(500);
    EXPECT_EQ(redraws(observer), 0);
}

TEST(Editbang, ReachesEveryBoxOnTheTable) {
    Obj a = table("editbang_t", "a");
    Obj b = table("editbang_t", "b");
    Watch wa = watch(a, 1), wb = watch(b, 1);
    object_notify(&store(a)->t_ob, g_words.editbang, nullptr);
    EXPECT_EQ(wa.take(), std::vector<std::string>{"bang"});
    EXPECT_EQ(wb.take(), std::vector<std::string>{"bang"});
}

TEST(Setpoint, WritesInsideTheTableAndMarksTheEdit) {
    Obj o = table("@size 4", "t");
    vorn::advance(1000);
    struct Case {
        int64_t index;
        bool notify;
        bool written;
    };
    for (Case c : {Case{2, true, true}, Case{3, false, true}, Case{4, true, false},
                   Case{-1, true, false}, Case{int64_t{1} << 32, true, false}}) {
        SCOPED_TRACE(c.index);
        ct(o)->edited = 0;
        reset_redraws(o);
        store(o)->values[2] = store(o)->values[3] = 0;
        commontable_setpoint(ct(o), c.index, 9, c.notify);
        EXPECT_EQ(ct(o)->edited, 1);
        EXPECT_EQ(store(o)->values[2] + store(o)->values[3], c.written ? 9 : 0);
        vorn::advance(100);
        EXPECT_EQ(redraws(o), c.written && c.notify ? 1 : 0);
    }
}

TEST(Assist, TextsAndColdRightInlet) {
    Obj o = table("", "t");
    using assist_fn = void (*)(vn_object *, void *, long, long, char *);
    using info_fn = void (*)(vn_object *, void *, long, char *);
    auto assist = reinterpret_cast<assist_fn>(object_getmethod(o.p, sym("assist")));
    auto info = reinterpret_cast<info_fn>(object_getmethod(o.p, sym("inletinfo")));
    ASSERT_TRUE(assist && info);
    struct Case {
        long io, index;
        const char *text;
    };
    for (Case c : {Case{VN_ASSIST_INLET, 0, "int Outputs Value at Index, list Stores Value"},
                   Case{VN_ASSIST_INLET, 1, "Sets Y Value for Next int at Left Inlet"},
                   Case{VN_ASSIST_OUTLET, 0, "Outputs Requested Indices or Values"},
                   Case{VN_ASSIST_OUTLET, 1, "Outputs bang When Table Window Edited"}}) {
        char text[VN_ASSIST_MAX] = "";
        assist(o.p, nullptr, c.io, c.index, text);
        EXPECT_STREQ(text, c.text);
    }
    char cold0 = 5, cold1 = 5;
    info(o.p, nullptr, 0, &cold0);
    info(o.p, nullptr, 1, &cold1);
    EXPECT_EQ(cold0, 0);
    EXPECT_EQ(cold1, 1);
}

}  // namespace
