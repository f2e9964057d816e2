// view_test.cpp: the view where a script cannot see the effect: the record of a new view, its
// size limits, the tool attribute's refusals, the shadow clips, the notifications from its
// store and the coalesced redraw, what creation restores, and the store freed with the last
// view.
#include "tests/view/support.h"

using namespace viewtest;

// Pins the defaults of a view made with no arguments. Tests below rely on several of them: the 128
// size, tool 0 and autohint on.
TEST(ViewObject, ANewViewStartsAtRest) {
    View v;
    grafel *x = v.x();
    vn_rect r{};
    ASSERT_EQ(jbox_get_rect_for_view(v.obj(), patcherview(), &r), VN_ERR_NONE);
    EXPECT_EQ(r.width, 160);
    EXPECT_EQ(r.height, 145);
    EXPECT_EQ(x->zoomx, 1.0);
    EXPECT_EQ(x->zoomy, 1.0);
    EXPECT_EQ(x->offsetx, 0.0);
    EXPECT_EQ(x->offsety, 0.0);
    // A pair of -1 stands for no selection, since 0 is a valid index; "zoomselection" refuses to
    // run in this state.
    EXPECT_EQ(x->selstart, -1);
    EXPECT_EQ(x->selend, -1);
    EXPECT_EQ(x->selside, 0);
    EXPECT_EQ(x->tool, GRAFEL_TOOL_PENCIL);
    EXPECT_EQ(x->lastindex, 0);
    EXPECT_STREQ(x->hinttext, "");
    EXPECT_EQ(x->hover, 0);
    EXPECT_EQ(x->buttondown, 0);
    EXPECT_NE(x->mapcontext, nullptr);
    EXPECT_EQ(x->autohint, 1);
    // The view embeds the table part as t, and these three back pointers all lead to the view's
    // own object, so code working through t reaches the view itself.
    EXPECT_EQ(x->t.owner, v.obj());
    EXPECT_EQ(x->t.editbox, v.obj());
    EXPECT_EQ(x->t.attrowner, v.obj());
    EXPECT_EQ(x->j_box.b_firstin, v.obj());
    EXPECT_EQ(x->t.embed, 1);
    EXPECT_EQ(x->t.store->name, module_symbols()->s_nothing);
    EXPECT_EQ(x->t.store->size, 128);
    EXPECT_EQ(x->t.store->range, 128);
    EXPECT_EQ(vorn::object_inlet_count(v.obj()), 2);
    EXPECT_EQ(vorn::object_outlet_count(v.obj()), 2);
    // The host's style colours.
    EXPECT_EQ(v.attr("bgcolor"), "0.93 0.93 0.93 1.");
    EXPECT_EQ(v.attr("textcolor"), "0. 0. 0. 1.");
    EXPECT_EQ(v.attr("pointcolor"), "0. 0. 0. 1.");
    EXPECT_EQ(v.attr("linecolor"), "0. 0. 0. 0.3");
    EXPECT_EQ(v.attr("selectioncolor"), "0.35 0.55 0.85 1.");
}

TEST(ViewObject, OkSizeRaisesSmallSides) {
    View v;
    // object_getmethod hands back an untyped method, so the cast must spell out its exact
    // signature; calling it through a different one is undefined behaviour.
    auto oksize = reinterpret_cast<long (*)(vn_object *, vn_rect *)>(object_getmethod(v.obj(), gensym("oksize")));
    ASSERT_NE(oksize, nullptr);
    const struct {
        double w, h, ww, wh;
    } cases[] = {{50, 30, 64, 64}, {100, 40, 100, 64}, {64, 64, 64, 64}, {30, 200, 64, 200}};
    // Each side is raised to 64 on its own: 100 by 40 becomes 100 by 64, with the width kept. The
    // origin of 5, 6 must come through unchanged, and the method answers 1 even when it alters
    // nothing.
    for (const auto &k : cases) {
        vn_rect r{5, 6, k.w, k.h};
        EXPECT_EQ(oksize(v.obj(), &r), 1);
        EXPECT_EQ(r.x, 5);
        EXPECT_EQ(r.y, 6);
        EXPECT_EQ(r.width, k.ww) << k.w << "x" << k.h;
        EXPECT_EQ(r.height, k.wh) << k.w << "x" << k.h;
    }
}

TEST(ViewObject, ToolAttributeTakesZeroToThree) {
    View v;
    EXPECT_EQ(v.setattr("tool", "3"), VN_ERR_NONE);
    EXPECT_EQ(v.x()->tool, GRAFEL_TOOL_HAND);
    // The hand does not draw, so choosing it hides the hint.
    EXPECT_EQ(v.x()->hintvisible, 0);
    Console c;
    // Both values just outside 0 to 3 are refused with an error and a console line, not clipped,
    // and the tool chosen before stays in force.
    EXPECT_EQ(v.setattr("tool", "4"), VN_ERR_GENERIC);
    EXPECT_EQ(v.setattr("tool", "-1"), VN_ERR_GENERIC);
    EXPECT_EQ(c.lines, (std::vector<std::string>{
                           "error v: tool: 4 is not a tool (0 pencil, 1 select, 2 line, 3 hand)",
                           "error v: tool: -1 is not a tool (0 pencil, 1 select, 2 line, 3 hand)"}));
    EXPECT_EQ(v.x()->tool, GRAFEL_TOOL_HAND);
    EXPECT_EQ(v.setattr("tool", "2"), VN_ERR_NONE);
    EXPECT_EQ(v.attr("tool"), "2");
    EXPECT_EQ(v.x()->hintvisible, 1);  // a drawing tool shows the hint as autohint says
}

// Unlike the tool, an out-of-range shadow value is pulled to the nearer end of 0 to 1: 2 is stored
// as 1 and -0.5 as 0, while 0.25 passes unchanged.
TEST(ViewObject, ShadowAttributesAreClipped) {
    View v;
    const struct {
        const char *attr, *value, *stored;
    } cases[] = {
        {"shadowalpha", "2", "1."},   {"shadowalpha", "-0.5", "0."},   {"shadowalpha", "0.25", "0.25"},
        {"shadowblend", "7", "1."},   {"shadowproportion", "-3", "0."},
    };
    for (const auto &k : cases) {
        v.setattr(k.attr, k.value);
        EXPECT_EQ(v.attr(k.attr), k.stored) << k.attr << " " << k.value;
    }
}

TEST(ViewObject, EditbangReachesEveryBoxOnTheTable) {
    View a("@name eb_t", "a"), b("@name eb_t", "b");
    Box t("table eb_t", "t");
    Watch wa(a.obj(), 1), wb(b.obj(), 1), wt(t.obj(), 1);
    // Sent once, through the store's own object; both views and the table box are attached to that
    // store, so each must answer with exactly one bang. The watches have to exist before this call
    // to catch them.
    object_notify(&a.store()->t_ob, g_words.editbang, nullptr);
    EXPECT_EQ(wa.take(), std::vector<std::string>{"bang"});
    EXPECT_EQ(wb.take(), std::vector<std::string>{"bang"});
    EXPECT_EQ(wt.take(), std::vector<std::string>{"bang"});
}

// The delay runs from the first change and a later one does not push it back. With size 100, sets
// come at 0 and 10, nothing is drawn at 90, and one redraw comes at 100; with size 300 the same
// check falls at 490 and 500.
TEST(ViewObject, RedrawsAreCoalescedPerView) {
    const struct {
        const char *args;
        double delay;
    } cases[] = {{"@name rd_small @size 100", 100}, {"@name rd_large @size 300", 500}};
    for (const auto &k : cases) {
        View v(k.args), w(k.args, "w");
        // Lets any redraw left over from creation happen, then empties the counters: redraws()
        // gives the count since its last call, so reading it also resets it.
        vorn::advance(1000);
        v.redraws();
        w.redraws();
        v.send("set 0 1 2");
        vorn::advance(10);
        v.send("set 5 7");
        vorn::advance(k.delay - 20);
        EXPECT_EQ(v.redraws(), 0) << k.args;
        vorn::advance(10);
        EXPECT_EQ(v.redraws(), 1) << k.args;
        // The second view was sent nothing, yet redraws once too, because it shares the store that
        // changed.
        EXPECT_EQ(w.redraws(), 1) << k.args;
        vorn::advance(1000);
        EXPECT_EQ(v.redraws(), 0) << k.args;
    }
}

// The set's redraw is due at 100 and the notification arrives at 60. Were it to schedule its own,
// a second redraw would show at 160, inside the 200 that is then waited out.
TEST(ViewObject, ValuesRestoredWhilePendingSchedulesNothing) {
    View v("@name vr_t @size 10");
    vorn::advance(1000);
    v.redraws();
    v.send("set 0 4");
    vorn::advance(60);
    object_notify(&v.store()->t_ob, module_symbols()->s_values_restored, nullptr);
    vorn::advance(40);
    EXPECT_EQ(v.redraws(), 1);
    vorn::advance(200);
    EXPECT_EQ(v.redraws(), 0);
    // Alone, it schedules the redraw.
    object_notify(&v.store()->t_ob, module_symbols()->s_values_restored, nullptr);
    vorn::advance(100);
    EXPECT_EQ(v.redraws(), 1);
}

TEST(ViewObject, FreeingTheLastViewFreesTheStore) {
    vn_symbol *name = gensym("fl_t");
    // Held by pointer so that each view can be freed at a chosen moment.
    auto a = std::make_unique<View>("@name fl_t @size 5", "a");
    auto b = std::make_unique<View>("@name fl_t", "b");
    // The name's s_thing points at the object inside the store, which is how a later view with the
    // same name finds it.
    EXPECT_EQ(name->s_thing, &a->store()->t_ob);
    EXPECT_EQ(a->store()->refcount, 2);
    // The view that made the store goes first; the store must outlive it because the other view
    // still holds a reference.
    a.reset();
    EXPECT_NE(name->s_thing, nullptr);
    b.reset();
    EXPECT_EQ(name->s_thing, nullptr);
    View c("@name fl_t");
    // The default 128 rather than the earlier 5 shows that nothing of the freed store was picked
    // up again.
    EXPECT_EQ(c.store()->size, 128);  // a fresh store
}

TEST(ViewObject, ATypedViewLeavesASharedTableItsFlags) {
    Box t("table sg_t @signed 1 @notename 1", "t");
    // This view joins a table whose flags are already set; its own defaults must not overwrite
    // them.
    View v("@name sg_t");
    EXPECT_EQ(v.store()->issigned, 1);
    EXPECT_EQ(v.store()->notename, 1);
    View w("@name sg_t @signed 0", "w");  // what the text names still applies
    // Read through the first view: the flag lives in the shared store, so what the second one
    // typed changes it for both.
    EXPECT_EQ(v.store()->issigned, 0);
}

TEST(ViewObject, TypedAttributesActOnTheTableItJoins) {
    View v("@name ta_t @size 16 @range 64 @tool 1");
    EXPECT_EQ(v.store()->size, 16);
    EXPECT_EQ(v.store()->range, 64);
    EXPECT_EQ(v.x()->tool, GRAFEL_TOOL_SELECT);
    Box t("table ta_t", "t");
    t.send("set 0 9 8 7");
    // The first number of "set" is the starting index, so 9 lands at 0 and 8 at 1.
    EXPECT_EQ(v.values()[1], 8);
}

TEST(ViewObject, ReferAndSetdata) {
    View v("@name rf_a");
    Console c;
    v.send("refer nosuch");
    EXPECT_EQ(c.lines, std::vector<std::string>{"warn v: refer: nosuch is not a table"});
    EXPECT_EQ(v.store()->name, gensym("rf_a"));
    Box t("table rf_b", "t");
    // Empties the counter so that the one redraw below can only come from "refer". The clock is
    // not advanced in between, so that redraw does not wait for the coalescing delay.
    v.redraws();
    v.send("refer rf_b");
    EXPECT_EQ(v.store()->name, gensym("rf_b"));
    EXPECT_EQ(v.redraws(), 1);
    View w("", "w");
    auto setdata = reinterpret_cast<void (*)(vn_object *, tabledata *)>(object_getmethod(w.obj(), gensym("setdata")));
    ASSERT_NE(setdata, nullptr);
    tabledata *store = v.store();
    setdata(w.obj(), store);
    EXPECT_EQ(w.store(), store);
    // The table box and the two views each hold one reference.
    EXPECT_EQ(store->refcount, 3);
    t.send("set 0 42");
    EXPECT_EQ(w.values()[0], 42);
}

TEST(ViewObject, HostMethodsAnswerTheRecord) {
    View v;
    auto box = reinterpret_cast<vn_object *(*)(vn_object *)>(object_getmethod(v.obj(), gensym("geteditbox")));
    auto bang = reinterpret_cast<vn_outlet *(*)(vn_object *)>(object_getmethod(v.obj(), gensym("geteditbang")));
    auto clear = reinterpret_cast<void (*)(vn_object *)>(object_getmethod(v.obj(), gensym("clearclkset")));
    ASSERT_TRUE(box && bang && clear);
    EXPECT_EQ(box(v.obj()), v.obj());
    EXPECT_EQ(bang(v.obj()), v.x()->t.bangoutlet);
    // The flag is raised by hand, with no change behind it, to show that the method lowers it.
    v.x()->t.redrawpending = 1;
    clear(v.obj());
    EXPECT_EQ(v.x()->t.redrawpending, 0);
}

TEST(ViewObject, StoredValues) {
    View v("@name sv_t @size 4");
    v.send("set 0 1 2 3 4");
    long argc = 0;
    vn_atom *argv = nullptr;
    auto get = reinterpret_cast<vn_err (*)(vn_object *, long *, vn_atom **)>(object_getmethod(v.obj(), gensym("getvalueof")));
    auto set = reinterpret_cast<vn_err (*)(vn_object *, long, vn_atom *)>(object_getmethod(v.obj(), gensym("setvalueof")));
    ASSERT_TRUE(get && set);
    // With a count of 0 and a null pointer passed in, the method supplies the array itself, and
    // the caller has to free it.
    ASSERT_EQ(get(v.obj(), &argc, &argv), VN_ERR_NONE);
    EXPECT_EQ(vorn::atoms_to_text(argc, argv), "1 2 3 4");
    sysmem_freeptr(argv);
    std::vector<vn_atom> two = atoms("9 8.7");
    vorn::advance(1000);
    v.redraws();
    EXPECT_EQ(set(v.obj(), 2, two.data()), VN_ERR_NONE);
    // Two values for a table of four replace only the first two elements, leaving 3 and 4 in
    // place; 8.7 is cut to 8, not rounded.
    EXPECT_EQ(v.values(), (std::vector<int32_t>{9, 8, 3, 4}));
    vorn::advance(100);  // the values-restored notification redraws the view
    EXPECT_EQ(v.redraws(), 1);
    // Makes the next allocation fail, so the method must report it. The call with 0 switches this
    // off again before the view is torn down.
    vorn::mem_fail_nth(1);
    EXPECT_EQ(set(v.obj(), 2, two.data()), VN_ERR_OUT_OF_MEM);
    vorn::mem_fail_nth(0);
}
