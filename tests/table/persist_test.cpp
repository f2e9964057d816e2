// persist_test.cpp: what a table box leaves in the host's documents and takes back from them:
// the saved box dictionary, restoring from it at creation, preset messages, and stored values
// with allocation failures injected.
#include "tests/table/support.h"

using namespace tabletest;

namespace {

// The entries the box appends for a save, as "key: atoms".
// With fail_nth, that allocation of the save fails.
std::vector<std::string> saved(const Box &b, long fail_nth = 0) {
    vn_dictionary *d = dictionary_new();
    // Armed after the dictionary is made and cleared before its entries are read, so n counts from
    // the start of the save call.
    vorn::mem_fail_nth(fail_nth);
    // The call has to report success even with a failure injected; what could not be stored shows
    // up in the returned entries.
    EXPECT_TRUE(module_call<vn_save_fn>(b.obj(), gensym("appendtodictionary"), d));
    vorn::mem_fail_nth(0);
    std::vector<std::string> out;
    for (auto &e : vorn::dictionary_entries(d))
        out.push_back(std::string(e.key->s_name) + ": " + text(e.atoms));
    object_free(d);
    return out;
}

// Binds a dictionary as the host does while it restores a saved box.
struct Restoring {
    vn_dictionary *d = dictionary_new();
    vn_object *old;
    // The old binding is kept for the destructor. Entries must be put in before the Box under test
    // is created, since it reads them while it is being made.
    Restoring() : old(module_symbols()->s_dictionary->s_thing) { module_symbols()->s_dictionary->s_thing = d; }
    // The symbol gets its old binding back before the dictionary is freed, so it is not left
    // pointing at a freed object.
    ~Restoring() {
        module_symbols()->s_dictionary->s_thing = old;
        object_free(d);
    }
    void put(const char *key, const std::string &value) {
        std::vector<vn_atom> a = atoms(value);
        dictionary_appendatoms(d, gensym(key), static_cast<long>(a.size()), a.data());
    }
};

using getvalueof_fn = vn_err (*)(vn_object *, long *, vn_atom **);
using setvalueof_fn = vn_err (*)(vn_object *, long, vn_atom *);

// The method is fetched by name and cast, so the compiler cannot check it: the function type above
// has to match the registered method exactly.
vn_err getvalueof(const Box &b, long *argc, vn_atom **argv) {
    return reinterpret_cast<getvalueof_fn>(object_getmethod(b.obj(), gensym("getvalueof")))(
        b.obj(), argc, argv);
}
vn_err setvalueof(const Box &b, const std::string &values) {
    std::vector<vn_atom> a = atoms(values);
    return reinterpret_cast<setvalueof_fn>(object_getmethod(b.obj(), gensym("setvalueof")))(
        b.obj(), static_cast<long>(a.size()), a.data());
}

// Counts the values-restored notifications a store sends.
struct RestoredCounter {
    // The object header must stay the first member, because a pointer to the counter is passed as
    // a vn_object pointer and cast back in counter_notify.
    vn_object ob;
    long count;
};
// Other notifications are ignored, so attaching or freeing the counter does not disturb the count.
vn_err counter_notify(vn_object *x, vn_symbol *, vn_symbol *msg, vn_object *, void *) {
    if (msg == module_symbols()->s_values_restored) reinterpret_cast<RestoredCounter *>(x)->count++;
    return VN_ERR_NONE;
}
vn_class *counter_class() {
    // The static makes the class on first use and hands out the same one afterwards; a counter is
    // made for each stored-value case. The constructor returns nothing because the test takes its
    // instances from object_alloc.
    static vn_class *c = [] {
        vn_class *k = class_new("tabletest_counter", reinterpret_cast<vn_method>(+[](vn_symbol *, long, vn_atom *) -> void * {
                                    return nullptr;
                                }),
                                nullptr, sizeof(RestoredCounter), nullptr, 0, VN_ARG_CANT, VN_ARG_END);
        class_addmethod(k, reinterpret_cast<vn_method>(&counter_notify), "notify", VN_ARG_CANT, VN_ARG_END);
        return k;
    }();
    return c;
}

}  // namespace

TEST(TablePersist, SavedEntriesWithEmbedOnAndOff) {
    Box on("@embed 1", "on"), off("", "off");
    on.send("set 0 5 6 7");
    // The table is cut to three values so that the saved text is short: the leading 0 in
    // table_data is the start index, and 5 6 7 are the values.
    object_attr_setlong(on.obj(), gensym("size"), 3);
    EXPECT_EQ(saved(on), (std::vector<std::string>{"size: 3", "table_data: 0 5 6 7",
                                                   "showeditor: 0", "embed: 1",
                                                   "editor_rect: 100. 100. 300. 300."}));
    // With embed off, neither size nor table_data is written, while the editor's state still is.
    EXPECT_EQ(saved(off), (std::vector<std::string>{"showeditor: 0", "embed: 0",
                                                    "editor_rect: 100. 100. 300. 300."}));
    // Short of memory at any step, the values are saved whole or not at all.
    for (long n = 1; n <= 8; ++n)
        for (const std::string &e : saved(on, n)) {
            // A missing entry is accepted, a shortened one is not. The other entries are not
            // checked under failure.
            if (e.rfind("table_data", 0) == 0) {
                EXPECT_EQ(e, "table_data: 0 5 6 7") << n;
            }
        }
}

TEST(TablePersist, SavedEditorStateFollowsTheWindow) {
    Box b("");
    dblclick(b);
    ASSERT_NE(editor(b), nullptr);
    // The four numbers are left, top, width and height, and the save below must give them back in
    // that order.
    resize_window(editor(b), 40, 50, 500, 260);
    EXPECT_EQ(saved(b), (std::vector<std::string>{"showeditor: 1", "embed: 0",
                                                  "editor_rect: 40. 50. 500. 260."}));
    // After the close and the deferred calls, showeditor falls to 0 but the rectangle stays, so
    // the last place of the window outlives it.
    b.send("wclose");
    vorn::run_deferred();
    EXPECT_EQ(saved(b), (std::vector<std::string>{"showeditor: 0", "embed: 0",
                                                  "editor_rect: 40. 50. 500. 260."}));
}

TEST(TablePersist, RestoringFromTheSavedDictionary) {
    {
        // The keeper is made before the dictionary is bound, so the saved entries do not reach it.
        // It holds a table of five values under the name that the restored box then uses.
        Box keeper("restore_small @size 5", "keeper");
        Restoring r;
        r.put("table_data", "10 20 30");
        r.put("editor_rect", "1 2 3");  // not four atoms: ignored
        r.put("embed", "1");
        Box b("restore_small");
        // The first atom, 10, is the start index, so 20 and 30 land at 10 and 11. The table of
        // five has to grow to twelve, with zeros in front.
        EXPECT_EQ(b.values(), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 30}));
        EXPECT_EQ(b.x->t.editorrect[2], 300);
        EXPECT_EQ(b.x->t.embed, 1);
    }
    {
        Restoring r;
        r.put("table_data", "-3 7 8 9");  // a negative start counts as 0; the rest stays
        r.put("editor_rect", "10.9 20 30.5 40");
        r.put("showeditor", "0");
        Box b("@size 128");
        // Four atoms of saved data do not shrink the table: it keeps the typed size of 128, and
        // values after the three restored ones stay 0.
        EXPECT_EQ(b.store()->size, 128);
        EXPECT_EQ(b.values()[0], 7);
        EXPECT_EQ(b.values()[2], 9);
        EXPECT_EQ(b.values()[3], 0);
        // Fractions are cut off rather than rounded: 10.9 gives 10 and 30.5 gives 30.
        EXPECT_EQ(b.x->t.editorrect[0], 10);
        EXPECT_EQ(b.x->t.editorrect[2], 30);
    }
    {
        // A negative width is no rectangle: the editor keeps its default place.
        Restoring r;
        r.put("editor_rect", "10 20 -30 40");
        Box b("restore_negative");
        EXPECT_EQ(b.x->t.editorrect[0], 100);
        EXPECT_EQ(b.x->t.editorrect[2], 300);
    }
    {
        // The saved state wins over the typed flags: editor on load in the text, closed when saved.
        Restoring r;
        r.put("showeditor", "0");
        Box closed("16 10 10 300 300 1");
        EXPECT_EQ(closed.x->editor, nullptr);
    }
    {
        Restoring r;
        r.put("showeditor", "1");
        r.put("editor_rect", "5 6 250 180");
        // The opposite case: nothing in the box text asks for an editor, and the saved showeditor
        // opens one at the saved rectangle.
        Box open("");
        ASSERT_NE(editor(open), nullptr);
        EXPECT_EQ(window_rect(editor(open)), (std::vector<double>{5, 6, 250, 180}));
    }
}

TEST(TablePersist, PresetMessagesInChunksOf128AndRecall) {
    // A message carries four atoms ahead of at most 128 values: the box, its name, the selector
    // and the start index. So 128 values make one message of 132 atoms, 129 make 132 and 5, and
    // 300 make 132, 132 and 48.
    const struct {
        int32_t size;
        std::vector<long> lengths;
    } cases[] = {{128, {132}}, {129, {132, 5}}, {300, {132, 132, 48}}, {2, {6}}};
    vn_symbol *psym = module_symbols()->s_preset;
    for (const auto &k : cases) {
        Box b("@size " + std::to_string(k.size));
        // The values differ from one another, so a chunk recalled at the wrong start cannot go
        // unnoticed.
        for (int32_t i = 0; i < k.size; ++i) b.store()->values[i] = i * 3 - 100;
        std::vector<int32_t> stored = b.values();

        b.send("preset");  // no buffer being filled: nothing happens
        vn_binbuf *buf = binbuf_new();
        // The box finds the buffer through the preset symbol. The binding is taken away again
        // right after the message, before the buffer is read and freed.
        psym->s_thing = buf;
        b.send("preset");
        psym->s_thing = nullptr;
        auto msgs = vorn::binbuf_messages(buf);
        object_free(buf);

        ASSERT_EQ(msgs.size(), k.lengths.size()) << k.size;
        for (size_t m = 0; m < msgs.size(); ++m) {
            ASSERT_EQ(static_cast<long>(msgs[m].size()), k.lengths[m]) << k.size << " #" << m;
            EXPECT_EQ(atom_getobj(&msgs[m][0]), b.obj());
            EXPECT_EQ(atom_getsym(&msgs[m][1]), gensym("table"));
            EXPECT_EQ(atom_getsym(&msgs[m][2]), module_symbols()->s_set);
            EXPECT_EQ(atom_getlong(&msgs[m][3]), static_cast<vn_int>(m * 128));
        }
        // Recalled as the host does: the selector, then the start and the values.
        b.send("const 9");
        // The const message has overwritten the table, so the stored values can come back through
        // the messages alone. The first three atoms are skipped: a message of 132 passes on 129,
        // the start and 128 values.
        for (auto &m : msgs)
            object_method_typed(b.obj(), atom_getsym(&m[2]), static_cast<long>(m.size()) - 3,
                                m.data() + 3, nullptr);
        EXPECT_EQ(b.values(), stored) << k.size;
    }
}

TEST(TablePersist, StoredValueReadAndWrite) {
    Box b("@size 4");
    b.send("set 0 4 -5 6 7");
    long argc = 0;
    // A null list asks the method to allocate one, which then belongs to the caller and is freed
    // below with sysmem_freeptr.
    vn_atom *argv = nullptr;
    ASSERT_EQ(getvalueof(b, &argc, &argv), VN_ERR_NONE);
    ASSERT_EQ(argc, 4);
    for (long i = 0; i < argc; ++i) EXPECT_EQ(atom_gettype(argv + i), VN_ATOM_INT);
    EXPECT_EQ(text(std::vector<vn_atom>(argv, argv + argc)), "4 -5 6 7");
    sysmem_freeptr(argv);

    // A list the caller brought is left alone.
    vn_atom mine[2];
    atom_setlong(mine, 77);
    argc = 2;
    argv = mine;
    EXPECT_EQ(getvalueof(b, &argc, &argv), VN_ERR_NONE);
    EXPECT_EQ(argv, mine);
    EXPECT_EQ(atom_getlong(mine), 77);

    // With setresizes off the values are written from index 0 and the size holds: 1 2 leaves 6 7
    // behind it, and six values are cut to four. With it on, the table takes the length of the
    // list, but not less than two.
    const struct {
        const char *setresizes, *values;
        std::vector<int32_t> after;
    } cases[] = {
        {"0", "1 2", {1, 2, 6, 7}},
        {"0", "1 2 3 4 5 6", {1, 2, 3, 4}},
        {"0", "9.7 -2.9", {9, -2, 6, 7}},
        {"1", "1 2", {1, 2}},
        {"1", "8", {8, -5}},  // at least 2 long; the kept value stays
        {"1", "3.5 4 5", {3, 4, 5}},
    };
    for (const auto &k : cases) {
        Box t("@size 4");
        t.send("set 0 4 -5 6 7");
        object_attr_setlong(t.obj(), gensym("setresizes"), atoi(k.setresizes));
        auto *counter = reinterpret_cast<RestoredCounter *>(object_alloc(counter_class()));
        // Attached to the table's store rather than to the box, since the store sends the
        // notification. It must be attached before the write to see it.
        object_attach_byptr(&counter->ob, &t.store()->t_ob);
        EXPECT_EQ(setvalueof(t, k.values), VN_ERR_NONE);
        EXPECT_EQ(t.values(), k.after) << k.setresizes << ": " << k.values;
        // One notification for the whole write, whether it resized the table, cut the list or
        // filled only a part.
        EXPECT_EQ(counter->count, 1);
        object_free(&counter->ob);
    }
}

TEST(TablePersist, StoredValuesUnderAllocationFailure) {
    Box b("@size 4");
    b.send("set 0 4 5 6 7");
    // The count starts at 3 so that the 0 expected after the failure must have been written by the
    // call.
    long argc = 3;
    vn_atom *argv = nullptr;
    vorn::mem_fail_nth(1);
    EXPECT_EQ(getvalueof(b, &argc, &argv), VN_ERR_OUT_OF_MEM);
    vorn::mem_fail_nth(0);
    EXPECT_EQ(argc, 0);
    EXPECT_EQ(argv, nullptr);

    // Failing each allocation in turn: either the write fails whole or it succeeds whole.
    for (int setresizes = 0; setresizes <= 1; ++setresizes) {
        for (long n = 1;; ++n) {
            // A new table for every n, so that what one failed write did cannot hide or cause a
            // fault in the next.
            Box t("@size 4");
            t.send("set 0 4 5 6 7");
            object_attr_setlong(t.obj(), gensym("setresizes"), setresizes);
            std::vector<vn_atom> a = atoms("1 2");
            long live = vorn::mem_live_blocks();
            vorn::mem_fail_nth(n);
            vn_err err = reinterpret_cast<setvalueof_fn>(object_getmethod(t.obj(), gensym("setvalueof")))(
                t.obj(), 2, a.data());
            vorn::mem_fail_nth(0);
            const std::vector<int32_t> written =
                setresizes ? std::vector<int32_t>{1, 2} : std::vector<int32_t>{1, 2, 6, 7};
            // Success is told by changed values as well as by the return code. A write that
            // reports no error yet changes nothing falls through and fails the check for the
            // out-of-memory code.
            if (err == VN_ERR_NONE && t.values() != std::vector<int32_t>{4, 5, 6, 7}) {
                EXPECT_EQ(t.values(), written) << n;
                break;  // the injected failure came after everything the write needed
            }
            EXPECT_EQ(err, VN_ERR_OUT_OF_MEM) << "allocation " << n << " failed, setresizes " << setresizes;
            EXPECT_EQ(t.values(), (std::vector<int32_t>{4, 5, 6, 7})) << n;
            EXPECT_EQ(vorn::mem_live_blocks(), live) << n;
            // The loop has no bound of its own, so this one ends it with a failure if every write
            // keeps being refused.
            if (n > 16) {
                ADD_FAILURE() << "the write never succeeded";
                break;
            }
        }
    }
}
