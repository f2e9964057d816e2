// box_test.cpp: the table box where a script cannot see the effect: its defaults and legacy
// creation, the "#T" binding, "editbang" from the store, the editor window it owns, and every
// store freed with the boxes.
#include "tests/table/support.h"

using namespace tabletest;

namespace {

std::vector<int32_t> rect(const table *x) {
    return {x->t.editorrect[0], x->t.editorrect[1], x->t.editorrect[2], x->t.editorrect[3]};
}


}  // namespace

TEST(TableBox, NoArgumentsGivesAPrivateTableAndNoEditor) {
    Box b("");
    ASSERT_NE(b.x, nullptr);
    EXPECT_EQ(b.store()->size, 128);
    EXPECT_EQ(b.store()->range, 128);
    EXPECT_EQ(b.store()->name, module_symbols()->s_nothing);
    EXPECT_EQ(b.x->editor, nullptr);
    EXPECT_EQ(b.x->t.editbox, nullptr);
    EXPECT_EQ(b.x->t.attrowner, b.obj());
    EXPECT_EQ(b.x->t.owner, b.obj());
    EXPECT_EQ(rect(b.x), (std::vector<int32_t>{100, 100, 300, 300}));
    EXPECT_EQ(b.x->t.embed, 0);
    EXPECT_EQ(b.x->t.editoronload, 0);
    EXPECT_EQ(vorn::object_inlet_count(b.obj()), 2);
    EXPECT_EQ(vorn::object_outlet_count(b.obj()), 2);
}

TEST(TableBox, LegacyArgumentsSetRectangleAndFlags) {
    Box b("50 10 10 300 300 119");  // 119 % 100 = 19: editor on load, signed, embed
    EXPECT_EQ(b.store()->size, 50);
    EXPECT_EQ(b.store()->issigned, 1);
    EXPECT_EQ(b.x->t.embed, 1);
    EXPECT_EQ(rect(b.x), (std::vector<int32_t>{10, 10, 290, 290}));
    // The editor opens at once, at that rectangle.
    ASSERT_NE(editor(b), nullptr);
    EXPECT_EQ(window_rect(editor(b)), (std::vector<double>{10, 10, 290, 290}));
}

TEST(TableBox, LastBoxBindsHashTAndFreeingClearsOnlyItsOwn) {
    vn_symbol *t = gensym("#T");
    auto first = std::make_unique<Box>("hasht_a");
    EXPECT_EQ(t->s_thing, first->obj());
    auto second = std::make_unique<Box>("hasht_b");
    EXPECT_EQ(t->s_thing, second->obj());
    first.reset();  // the older box does not hold the binding any more
    EXPECT_EQ(t->s_thing, second->obj());
    second.reset();
    EXPECT_EQ(t->s_thing, nullptr);
}

TEST(TableBox, EditbangFromTheStoreBangsEveryBoxOnTheName) {
    Box a("editbang_shared", "a"), b("editbang_shared", "b"), other("editbang_other", "o");
    Watch wa(a.obj(), 1), wb(b.obj(), 1), wo(other.obj(), 1), values(a.obj(), 0);
    object_notify(&a.store()->t_ob, g_words.editbang, nullptr);
    EXPECT_EQ(wa.take(), std::vector<std::string>{"bang"});
    EXPECT_EQ(wb.take(), std::vector<std::string>{"bang"});
    EXPECT_TRUE(wo.take().empty());
    EXPECT_TRUE(values.take().empty());
    // The values-restored notification is the view's business; the box ignores it.
    object_notify(&a.store()->t_ob, module_symbols()->s_values_restored, nullptr);
    EXPECT_TRUE(wa.take().empty());
}

TEST(TableBox, EveryStoreIsFreedWithTheLastBox) {
    long before = vorn::mem_live_blocks();
    {
        Box a("freed_shared 64", "a");
        Box b("freed_shared", "b");
        Box p("", "p");
        Box big("freed_big @size 1000", "big");
        a.send("set 0 1 2 3");
        b.send("refer freed_big");
        EXPECT_EQ(gensym("freed_shared")->s_thing, &a.store()->t_ob);
    }
    EXPECT_EQ(vorn::mem_live_blocks(), before);
    EXPECT_EQ(gensym("freed_shared")->s_thing, nullptr);
    EXPECT_EQ(gensym("freed_big")->s_thing, nullptr);
}

// Short of memory at any step of its creation, a box is either made whole, with a table,
// or not made at all; nothing is left behind either way. The failing allocation moves on
// until one creation makes fewer allocations than it, so every step has failed once.
TEST(TableBox, CreationShortOfMemoryMakesAWholeBoxOrNone) {
    Console quiet;
    long before = vorn::mem_live_blocks();
    long refused = 0;
    for (long n = 1; n < 500; ++n) {
        vn_atom a[2];
        atom_setsym(&a[0], gensym("short_of_memory"));
        atom_setlong(&a[1], 64);
        long start = vorn::mem_allocation_count();
        vorn::mem_fail_nth(n);
        auto *x = reinterpret_cast<table *>(
            object_new_typed(module_symbols()->s_box, gensym("table"), 2, a));
        vorn::mem_fail_nth(0);
        bool failed_somewhere = vorn::mem_allocation_count() - start >= n;
        if (x) {
            EXPECT_NE(x->t.store, nullptr) << "allocation " << n;
            object_free(&x->t_ob);
        } else {
            ++refused;
        }
        EXPECT_EQ(vorn::mem_live_blocks(), before) << "allocation " << n;
        EXPECT_EQ(gensym("short_of_memory")->s_thing, nullptr) << "allocation " << n;
        if (!failed_somewhere) {
            EXPECT_NE(x, nullptr) << "nothing failed, yet no box";
            break;
        }
    }
    EXPECT_GT(refused, 0);
}

TEST(TableBox, DoubleClickMakesOneWindowAttachedToTheTable) {
    Box b("dbl_t");
    {
        Console console;  // an internal method is never reached by a message
        object_method_typed(b.obj(), gensym("dblclick"), 0, nullptr, nullptr);
        EXPECT_EQ(console.lines, std::vector<std::string>{"error t: doesn't understand \"dblclick\""});
        EXPECT_EQ(editor(b), nullptr);
    }
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    resize_window(w, 100, 100, 320, 300);
    dblclick(b);  // the same window, shown again
    EXPECT_EQ(editor(b), w);
    EXPECT_EQ(window_rect(w), (std::vector<double>{100, 100, 320, 300}));
    EXPECT_EQ(window_title(w), "dbl_t");
    EXPECT_EQ(w->tablebox, b.x);
    EXPECT_EQ(w->store, b.store());
    EXPECT_EQ(view_store(w), b.store());
    EXPECT_EQ(b.x->t.editbox, w->view);
}

TEST(TableBox, OpenAndWcloseWaitForTheDeferredCall) {
    Box b("");
    b.send("wclose");  // no editor: nothing to do
    vorn::run_deferred();
    EXPECT_EQ(editor(b), nullptr);
    b.send("open");
    EXPECT_EQ(editor(b), nullptr);
    vorn::run_deferred();
    ASSERT_NE(editor(b), nullptr);
    EXPECT_EQ(window_rect(editor(b)), (std::vector<double>{100, 100, 300, 300}));
    EXPECT_EQ(window_title(editor(b)), "Untitled");
    resize_window(editor(b), 20.7, 30.2, 400.9, 250);
    b.send("wclose");
    EXPECT_NE(editor(b), nullptr);
    vorn::run_deferred();
    EXPECT_EQ(editor(b), nullptr);
    EXPECT_EQ(b.x->t.editbox, nullptr);
    EXPECT_EQ(rect(b.x), (std::vector<int32_t>{20, 30, 400, 250}));  // truncated toward zero
    // A new window opens where the old one was when it closed.
    b.send("open");
    vorn::run_deferred();
    ASSERT_NE(editor(b), nullptr);
    EXPECT_EQ(window_rect(editor(b)), (std::vector<double>{20, 30, 400, 250}));
}

TEST(TableBox, ClosingTheWindowLeavesTheBoxWithoutEditor) {
    Box b("closing_t");
    dblclick(b);
    ASSERT_NE(editor(b), nullptr);
    resize_window(editor(b), 50, 60, 350, 200);
    close_window(editor(b));
    EXPECT_EQ(editor(b), nullptr);
    EXPECT_EQ(b.x->t.editbox, nullptr);
    EXPECT_EQ(rect(b.x), (std::vector<int32_t>{50, 60, 350, 200}));
    b.send("set 0 4");  // the redraw that follows reaches no window
    vorn::advance(200);
    dblclick(b);
    ASSERT_NE(editor(b), nullptr);
    EXPECT_EQ(window_rect(editor(b)), (std::vector<double>{50, 60, 350, 200}));
}

TEST(TableBox, FreeingTheBoxFreesItsWindow) {
    long before = vorn::mem_live_blocks();
    {
        Box b("");
        dblclick(b);
        ASSERT_NE(editor(b), nullptr);
    }
    EXPECT_EQ(vorn::mem_live_blocks(), before);
}

TEST(TableBox, RenamingRetitlesTheEditorOnlyWhenTheBoxMoved) {
    Box other("rename_other", "o");
    Box b("rename_first");
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(window_title(w), "rename_first");

    vorn::box_redraw_count(w->view);
    b.send("refer rename_other");
    EXPECT_EQ(b.store(), other.store());
    EXPECT_EQ(window_title(w), "rename_other");
    EXPECT_EQ(view_store(w), other.store());
    // The view asks at once to show the other table, not only after the next change to it.
    EXPECT_GE(vorn::box_redraw_count(w->view), 1);

    Console console;
    b.send("refer rename_nothing");  // not a table: the binding and the editor stay
    EXPECT_EQ(b.store(), other.store());
    EXPECT_EQ(window_title(w), "rename_other");
    EXPECT_EQ(view_store(w), other.store());
    EXPECT_EQ(console.lines, std::vector<std::string>{"warn t: refer: rename_nothing is not a table"});

    // The name attribute takes the same road, and makes the table when it is new.
    object_attr_setsym(b.obj(), gensym("name"), gensym("rename_third"));
    EXPECT_EQ(b.store()->name, gensym("rename_third"));
    EXPECT_EQ(window_title(w), "rename_third");
    EXPECT_EQ(view_store(w), b.store());

    // To the empty name: the box moves to a private table, and the view goes with it, so what
    // is drawn in the window reaches the box.
    for (const char *to : {"refer", "@name \"\"", "@name 5"}) {
        b.send("refer rename_other");
        tabledata *before = b.store();
        if (to[0] == '@') {
            std::vector<vn_atom> a = atoms(to + 6);
            object_attr_setvalueof(b.obj(), gensym("name"), long(a.size()), a.data());
        } else {
            b.send(to);
        }
        EXPECT_NE(b.store(), before) << to;
        EXPECT_EQ(b.store()->name, module_symbols()->s_nothing) << to;
        EXPECT_EQ(view_store(w), b.store()) << to;
        EXPECT_EQ(window_title(w), "Untitled") << to;
        EXPECT_EQ(editor(b), w) << to;
    }
}

TEST(TableBox, TableMessageSetsRangeThenRebinds) {
    const struct {
        const char *boxname, *msg;
        int32_t oldrange;     // of the table the box was on
        const char *boundto;  // the table the box is on afterwards
        int32_t range, size;  // of that table
    } cases[] = {
        {"retype_foo", "table 64 retype_foo", 64, "retype_foo", 64, 128},
        {"retype_bar", "table 64 retype_foo", 64, "retype_foo", 128, 128},
        {"retype_bar", "table retype_bar", 128, "retype_bar", 128, 128},
        {"retype_bar", "table @size 20", 128, "retype_bar", 128, 20},
        {"retype_bar", "table 0", 1, "retype_bar", 1, 128},
        // Low 32 bits, as the same argument gives at creation.
        {"retype_bar", "table 5000000000", 705032704, "retype_bar", 705032704, 128},
        {"retype_bar", "table 4294967296", 1, "retype_bar", 1, 128},
        {"retype_bar", "table 2.5 retype_foo", 128, "retype_bar", 128, 128},
    };
    for (const auto &k : cases) {
        Box foo("retype_foo", "foo"), keeper(k.boxname, "keeper"), b(k.boxname);
        b.send(k.msg);
        EXPECT_EQ(keeper.store()->range, k.oldrange) << k.boxname << ": " << k.msg;
        EXPECT_EQ(b.store()->name, gensym(k.boundto)) << k.boxname << ": " << k.msg;
        EXPECT_EQ(b.store()->range, k.range) << k.boxname << ": " << k.msg;
        EXPECT_EQ(b.store()->size, k.size) << k.boxname << ": " << k.msg;
    }
}
