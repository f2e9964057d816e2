// tabledata_test.cpp: the store: sharing by name and its lifetime, resizing, writes from atoms,
// remove and replace, and the methods other objects call.
#include "tests/storage/support.h"

#include <climits>

namespace {

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override { storage_setup(); }
    // Disarms the forced allocation failure even when an assertion ended the test early, so it
    // cannot strike in the next test.
    void TearDown() override { vorn::mem_fail_nth(0); }
};

vn_atom longatom(vn_int v) {
    vn_atom a;
    atom_setlong(&a, v);
    return a;
}

std::vector<vn_atom> longatoms(std::initializer_list<vn_int> vs) {
    std::vector<vn_atom> out;
    for (vn_int v : vs) out.push_back(longatom(v));
    return out;
}

std::vector<int32_t> ramp(int n) {  // 1, 2, ..., n
    std::vector<int32_t> v(n);
    for (int i = 0; i < n; i++) v[i] = i + 1;
    return v;
}

// [SECTION] sharing by name and lifetime

TEST_F(StoreTest, OneNameSharesOneStoreUntilTheLastRelease) {
    vn_symbol *name = gensym("storetest_shared");
    // Counted after gensym, so that blocks the symbol itself needs are not taken for a leak of the
    // store.
    long liveblocks = vorn::mem_live_blocks();

    bool created = false;
    tabledata *a = tabledata_new(name, 10, nullptr, &created);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(name->s_thing, &a->t_ob);
    EXPECT_EQ(a->size, 10);
    EXPECT_EQ(a->range, 128);
    EXPECT_EQ(a->name, name);
    EXPECT_NE(object_registeredname(&a->t_ob), nullptr);

    // The 50 asked for here is ignored because the name is already bound; the call adds a
    // reference to the store of 10 values instead.
    tabledata *b = tabledata_new(name, 50, nullptr, &created);
    EXPECT_EQ(b, a);
    EXPECT_FALSE(created);
    EXPECT_EQ(a->refcount, 2);
    EXPECT_EQ(b->size, 10) << "a found store keeps its size";
    a->values[3] = 77;
    EXPECT_EQ(b->values[3], 77);

    // a and b are the same pointer, but each tabledata_new took its own reference, so two releases
    // are due: the count goes from 2 to 1, then to 0, where the store is freed and the name
    // unbound.
    tabledata_release(a);
    EXPECT_EQ(name->s_thing, &b->t_ob) << "one reference left keeps the store bound";
    tabledata_release(b);
    EXPECT_EQ(name->s_thing, nullptr);
    EXPECT_EQ(vorn::mem_live_blocks(), liveblocks);

    // The name can be used again after the last release. The new store takes the size asked for
    // now and starts at zero, with nothing left of the 77 written before.
    tabledata *c = tabledata_new(name, 20, nullptr, &created);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(c->refcount, 1);
    EXPECT_EQ(c->size, 20);
    EXPECT_EQ(store_values(c), std::vector<int32_t>(20, 0));
    tabledata_release(c);
}

TEST_F(StoreTest, EmptyNameGivesPrivateStores) {
    bool created = false;
    tabledata *a = tabledata_new(empty_symbol(), 5, nullptr, &created);
    tabledata *b = tabledata_new(empty_symbol(), 5, nullptr, &created);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // The empty symbol is never bound. If it were, the second call would find the first store and
    // share it.
    EXPECT_EQ(empty_symbol()->s_thing, nullptr);
    // Both stores have the same empty name, yet each is registered under a name of its own, so
    // clients can still attach to one or the other.
    EXPECT_NE(object_registeredname(&a->t_ob), object_registeredname(&b->t_ob));
    tabledata_release(a);
    tabledata_release(b);
}

TEST_F(StoreTest, NameHeldByAnotherClassFindsNothing) {
    vn_symbol *name = gensym("storetest_clash");
    Listener *other = listener_new();
    name->s_thing = &other->ob;
    // Starts as true so that the check below proves the failing call clears it, rather than
    // leaving it untouched.
    bool created = true;
    EXPECT_EQ(tabledata_new(name, 10, nullptr, &created), nullptr);
    EXPECT_FALSE(created);
    EXPECT_EQ(name->s_thing, &other->ob);
    // The name is unbound by hand before the listener is freed, or it would go on pointing at
    // freed memory.
    name->s_thing = nullptr;
    object_free(&other->ob);
}

TEST_F(StoreTest, FreeLeavesABindingThatIsNotItsOwn) {
    vn_symbol *name = gensym("storetest_rebound");
    tabledata *a = tabledata_new(name, 4, nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    tabledata *b = store_with({1, 2});
    // Simulates a name that changed hands while a was alive. Freeing a may clear the binding only
    // if it still points at a; otherwise b would lose its name here.
    name->s_thing = &b->t_ob;  // someone else took the name meanwhile
    tabledata_release(a);
    EXPECT_EQ(name->s_thing, &b->t_ob);
    name->s_thing = nullptr;
    tabledata_release(b);
}

TEST_F(StoreTest, ClassIsMadeByCodeInNobox) {
    vn_symbol *nobox = module_symbols()->s_nobox;
    vn_symbol *cls = gensym("tabledata");
    // The class is registered in the nobox namespace and must be absent from the box one, so it
    // can be made from code but not found as a box.
    EXPECT_EQ(class_findbyname(nobox, cls), g_tabledata_class);
    EXPECT_EQ(class_findbyname(module_symbols()->s_box, cls), nullptr);
    vn_atom size = longatom(7);
    // The single atom is read as the size. With no symbol among the arguments the store is
    // private, which is why its name is the empty symbol.
    vn_object *o = object_new_imp(nobox, cls, cls, 1, &size);
    ASSERT_NE(o, nullptr);
    auto *x = reinterpret_cast<tabledata *>(o);
    EXPECT_EQ(x->size, 7);
    EXPECT_EQ(x->name, empty_symbol());
    object_free(o);
}

// [SECTION] resize

TEST_F(StoreTest, ResizeFloorsKeepsAndRefuses) {
    // A store of five values is resized to each target. Growth fills with zeros; 1 and 0 both stop
    // at the floor of two values; -1 leaves the size alone. Sizes are 64-bit here, so INT32_MAX +
    // 1 arrives whole and is refused instead of wrapping to a negative size.
    struct Case {
        int64_t to;
        vn_err err;
        std::vector<int32_t> after;
    } const cases[] = {
        {8, VN_ERR_NONE, {1, 2, 3, 4, 5, 0, 0, 0}},
        {3, VN_ERR_NONE, {1, 2, 3}},
        {1, VN_ERR_NONE, {1, 2}},
        {0, VN_ERR_NONE, {1, 2}},
        {-1, VN_ERR_NONE, {1, 2, 3, 4, 5}},
        {int64_t(INT32_MAX) + 1, VN_ERR_BAD_ARG, {1, 2, 3, 4, 5}},
        {INT64_MAX, VN_ERR_BAD_ARG, {1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        tabledata *x = store_with(ramp(5));
        EXPECT_EQ(tabledata_resize(x, c.to), c.err) << "to " << c.to;
        EXPECT_EQ(store_values(x), c.after) << "to " << c.to;
        tabledata_release(x);
    }
}

TEST_F(StoreTest, ResizeThatCannotAllocateKeepsTheStore) {
    tabledata *x = store_with(ramp(5));
    // Makes the next allocation fail, so the resize has to report the failure with its old values
    // still in place.
    vorn::mem_fail_nth(1);
    EXPECT_EQ(tabledata_resize(x, 1000), VN_ERR_OUT_OF_MEM);
    vorn::mem_fail_nth(0);
    EXPECT_EQ(store_values(x), ramp(5));
    tabledata_release(x);
}

// [SECTION] writes from atoms and fill

TEST_F(StoreTest, SetValuesWritesWithinOrGrows) {
    // The first atom is the start index and the rest are values. From 126, the values 7, 8 and 9
    // go to 126, 127 and 128; in a store of 128 the last is dropped, or with grow set the size
    // becomes 129. The last case passes 4294967301, whose low 32 bits are 5.
    struct Case {
        const char *what;
        std::vector<vn_int> atoms;
        bool grow;
        int32_t size;
        std::vector<std::pair<int, int32_t>> expect;  // index, value
    } const cases[] = {
        {"drops past the end", {126, 7, 8, 9}, false, 128, {{125, 0}, {126, 7}, {127, 8}}},
        {"grows to fit", {126, 7, 8, 9}, true, 129, {{126, 7}, {127, 8}, {128, 9}}},
        {"negative start is 0", {-4, 5, 6}, false, 128, {{0, 5}, {1, 6}, {2, 0}}},
        {"start only", {3}, true, 128, {{3, 0}}},
        {"values in their low 32 bits", {0, int64_t(1) << 32 | 5}, false, 128, {{0, 5}}},
    };
    for (const Case &c : cases) {
        tabledata *x = store_with(std::vector<int32_t>(128, 0));
        Listener *l = listener_new();
        // Notifications reach clients attached to the store, so without this the count would stay
        // at 0.
        ASSERT_EQ(object_attach_byptr(&l->ob, &x->t_ob), VN_ERR_NONE);
        std::vector<vn_atom> atoms;
        for (vn_int v : c.atoms) atoms.push_back(longatom(v));
        tabledata_setvalues(x, static_cast<long>(atoms.size()), atoms.data(), c.grow, true);
        EXPECT_EQ(x->size, c.size) << c.what;
        for (auto [i, v] : c.expect) EXPECT_EQ(x->values[i], v) << c.what << " at " << i;
        // One call gives one notification however many values it wrote, and also when it had a
        // start index and no values.
        EXPECT_EQ(l->modified, 1) << c.what;
        object_free(&l->ob);
        tabledata_release(x);
    }
}

TEST_F(StoreTest, SetValuesNotifiesOnlyWhenAsked) {
    tabledata *x = store_with({0, 0, 0});
    Listener *l = listener_new();
    ASSERT_EQ(object_attach_byptr(&l->ob, &x->t_ob), VN_ERR_NONE);
    // Start index 1, then the value 9.
    auto atoms = longatoms({1, 9});
    tabledata_setvalues(x, 2, atoms.data(), false, false);
    EXPECT_EQ(l->modified, 0);
    EXPECT_EQ(x->values[1], 9);
    tabledata_setvalues(x, 0, atoms.data(), false, true);  // no atoms: nothing at all
    EXPECT_EQ(l->modified, 0);
    tabledata_fill(x, -3);
    EXPECT_EQ(store_values(x), (std::vector<int32_t>{-3, -3, -3}));
    // The earlier calls sent nothing, so this one notification is the fill's.
    EXPECT_EQ(l->modified, 1);
    EXPECT_EQ(l->lastsender, &x->t_ob);
    object_free(&l->ob);
    tabledata_release(x);
}

TEST_F(StoreTest, SetValuesGrowBeyondAnyTableChangesNothing) {
    tabledata *x = store_with({1, 2, 3});
    Listener *l = listener_new();
    ASSERT_EQ(object_attach_byptr(&l->ob, &x->t_ob), VN_ERR_NONE);
    // Writing at index 2147483647 would need a size of 2147483648, one more than an int32_t holds.
    // The growth is refused, and then nothing is written and nobody is notified.
    auto atoms = longatoms({INT32_MAX, 5});
    tabledata_setvalues(x, 2, atoms.data(), true, true);
    EXPECT_EQ(store_values(x), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(l->modified, 0);
    object_free(&l->ob);
    tabledata_release(x);
}

// [SECTION] remove and replace

TEST_F(StoreTest, RemoveCases) {
    // The range is half-open and clipped to the store: [3, 100) of five values removes indexes 3
    // and 4, and [-2, 2) removes 0 and 1. When fewer than two values would remain, the size stays
    // at two and the places not refilled keep what they held.
    struct Case {
        std::vector<int32_t> before;
        int64_t start, end;
        std::vector<int32_t> after;
    } const cases[] = {
        {ramp(5), 1, 3, {1, 4, 5}},
        {ramp(10), 0, 10, {1, 2}},  // floor of two: the old first values stay
        {{1, 2, 3}, 1, 3, {1, 2}},  // floor of two: position 1 keeps its old value
        {ramp(5), 3, 100, {1, 2, 3}},
        {ramp(5), -2, 2, {3, 4, 5}},
        {ramp(5), 7, 9, ramp(5)},  // beyond the end: nothing to remove
        {ramp(5), 3, 1, ramp(5)},  // an empty range
        {{4}, 0, 1, {4, 0}},       // a store of one value grows to the floor
    };
    for (const Case &c : cases) {
        tabledata *x = store_with(c.before);
        Listener *l = listener_new();
        ASSERT_EQ(object_attach_byptr(&l->ob, &x->t_ob), VN_ERR_NONE);
        EXPECT_EQ(tabledata_remove(x, c.start, c.end), VN_ERR_NONE);
        EXPECT_EQ(store_values(x), c.after) << "[" << c.start << ", " << c.end << ")";
        // A notification comes even when the range was empty or beyond the end and the values did
        // not change.
        EXPECT_EQ(l->modified, 1);
        object_free(&l->ob);
        tabledata_release(x);
    }
}

TEST_F(StoreTest, ReplaceCases) {
    // The values in [start, end) give way to the new ones: [2, 4) of 1 to 5 with three 9s keeps 1,
    // 2 and 5 and gives six values. Unlike remove, the floor of two is filled with zero, not with
    // old values, and a negative start removes nothing: [-3, 2) puts 8, 9 in front and keeps 1 and
    // 2.
    struct Case {
        std::vector<int32_t> before;
        int64_t start, end;
        std::vector<int32_t> values;
        std::vector<int32_t> after;
    } const cases[] = {
        {ramp(5), 2, 4, {9, 9, 9}, {1, 2, 9, 9, 9, 5}},
        {ramp(5), 0, 5, {7}, {7, 0}},                 // floor of two, zero-filled
        {ramp(5), 1, 100, {}, {1, 0}},                // end clipped, floor of two
        {ramp(5), 5, 7, {8}, {1, 2, 3, 4, 8}},        // start at the end becomes the last
        {ramp(5), -3, 2, {8, 9}, {8, 9, 1, 2, 3, 4, 5}},  // negative start: insert in front
        {ramp(5), -1, -1, {}, ramp(5)},
        {ramp(5), 3, 1, {6}, {1, 2, 3, 6, 4, 5}},     // an empty range inserts
    };
    for (const Case &c : cases) {
        tabledata *x = store_with(c.before);
        Listener *l = listener_new();
        ASSERT_EQ(object_attach_byptr(&l->ob, &x->t_ob), VN_ERR_NONE);
        // For the cases without new values the count is 0 and the pointer may be null, so it must
        // not be read.
        EXPECT_EQ(tabledata_replace(x, c.start, c.end, static_cast<long>(c.values.size()),
                                    c.values.data()),
                  VN_ERR_NONE);
        EXPECT_EQ(store_values(x), c.after) << "[" << c.start << ", " << c.end << ")";
        EXPECT_EQ(l->modified, 1);
        object_free(&l->ob);
        tabledata_release(x);
    }
}

TEST_F(StoreTest, RemoveAndReplaceThatCannotBeMetKeepTheStore) {
    tabledata *x = store_with(ramp(5));
    Listener *l = listener_new();
    ASSERT_EQ(object_attach_byptr(&l->ob, &x->t_ob), VN_ERR_NONE);
    // There is one value behind the pointer, while the calls below claim far more. Nothing is
    // removed from the five values, so INT32_MAX - 2 more would make 2147483650, past the largest
    // size.
    int32_t one = 1;
    // The count is refused before any value is read.
    EXPECT_EQ(tabledata_replace(x, 0, 0, INT32_MAX - 2, &one), VN_ERR_BAD_ARG);
    // Adding the old size to this count would overflow a long, so the count has to be checked
    // before any sum is made.
    EXPECT_EQ(tabledata_replace(x, 0, 0, LONG_MAX, &one), VN_ERR_BAD_ARG);
    vorn::mem_fail_nth(1);
    EXPECT_EQ(tabledata_replace(x, 1, 2, 1, &one), VN_ERR_OUT_OF_MEM);
    // The failure is armed again because the replace above has used up the first one.
    vorn::mem_fail_nth(1);
    EXPECT_EQ(tabledata_remove(x, 1, 2), VN_ERR_OUT_OF_MEM);
    vorn::mem_fail_nth(0);
    EXPECT_EQ(store_values(x), ramp(5));
    // A failed call must not notify, or clients would refresh for a change that did not happen.
    EXPECT_EQ(l->modified, 0);
    object_free(&l->ob);
    tabledata_release(x);
}

// [SECTION] methods other objects call

TEST_F(StoreTest, ListMessageClipsTheIndex) {
    // A list is an index followed by a value. The index is clipped to the store, so -3 writes at 0
    // and 1000 at 127, unlike setvalues, which drops values past the end. A list without a value
    // writes nothing and sends no notification.
    struct Case {
        std::vector<vn_int> atoms;
        int index;  // -1: nothing written
    } const cases[] = {
        {{-3, 11}, 0}, {{1000, 11}, 127}, {{127, 11}, 127}, {{5, 11}, 5}, {{5}, -1}, {{}, -1},
    };
    for (const Case &c : cases) {
        tabledata *x = store_with(std::vector<int32_t>(128, 0));
        Listener *l = listener_new();
        ASSERT_EQ(object_attach_byptr(&l->ob, &x->t_ob), VN_ERR_NONE);
        std::vector<vn_atom> atoms;
        for (vn_int v : c.atoms) atoms.push_back(longatom(v));
        EXPECT_EQ(object_method_typed(&x->t_ob, gensym("list"), static_cast<long>(atoms.size()),
                                      atoms.data(), nullptr),
                  VN_ERR_NONE);
        std::vector<int32_t> expect(128, 0);
        if (c.index >= 0) expect[c.index] = 11;
        EXPECT_EQ(store_values(x), expect) << "atoms " << c.atoms.size();
        EXPECT_EQ(l->modified, c.index >= 0 ? 1 : 0);
        object_free(&l->ob);
        tabledata_release(x);
    }
}

TEST_F(StoreTest, MethodsReachedThroughGetmethod) {
    tabledata *x = store_with({1, 2, 3});
    vn_object *o = &x->t_ob;
    Listener *l = listener_new();
    ASSERT_EQ(object_attach_byptr(&l->ob, o), VN_ERR_NONE);

    // The arguments are index, value and whether to notify. These calls go by method name, as from
    // another object, so the argument types must match those of the function type given to
    // module_call.
    EXPECT_TRUE(module_call<tabledata_set_fn>(o, gensym("set"), 1, 40, 0));
    EXPECT_EQ(x->values[1], 40);
    EXPECT_EQ(l->modified, 0);
    EXPECT_TRUE(module_call<tabledata_set_fn>(o, gensym("set"), 2, -40, 1));
    EXPECT_EQ(x->values[2], -40);
    EXPECT_EQ(l->modified, 1);
    // The call still returns true for these, since that tells whether the method was found, not
    // whether a value was written.
    for (long bad : {-1L, 3L, LONG_MAX}) {  // outside: ignored silently
        EXPECT_TRUE(module_call<tabledata_set_fn>(o, gensym("set"), bad, 9, 1));
    }
    EXPECT_EQ(store_values(x), (std::vector<int32_t>{1, 40, -40}));
    EXPECT_EQ(l->modified, 1);

    int32_t size = 0;
    // The size comes back twice, as the method's answer and through the pointer passed in; both
    // ways have to agree.
    long answer = 0;
    EXPECT_TRUE(module_call<tabledata_getsize_fn>(o, gensym("getsize"), &answer, &size));
    EXPECT_EQ(size, 3);
    EXPECT_EQ(answer, 3);

    int32_t *ptr = nullptr, *ptranswer = nullptr;
    EXPECT_TRUE(module_call<tabledata_getptr_fn>(o, gensym("getptr"), &ptranswer, &ptr));
    EXPECT_EQ(ptr, x->values);
    EXPECT_EQ(ptranswer, x->values);

    // A handle is the address of a pointer to the values. A client that keeps it and reads through
    // it again finds the table after a resize has moved it, whereas a pointer from getptr may then
    // be stale.
    int32_t **h = nullptr, **hanswer = nullptr;
    EXPECT_TRUE(module_call<tabledata_gettabhandle_fn>(o, gensym("gettabhandle"), &hanswer, &h));
    EXPECT_EQ(h, hanswer);
    // Growing from 3 to 5000 values makes it likely that the table moves, and the 40 written
    // earlier must still be at index 1.
    ASSERT_EQ(tabledata_resize(x, 5000), VN_ERR_NONE);
    EXPECT_EQ(*h, x->values) << "the handle follows the values across a resize";
    EXPECT_EQ((*h)[1], 40);

    object_free(&l->ob);
    tabledata_release(x);
}

}  // namespace
