// window_test.cpp: windows that a module makes from a patcher: made from the patcher's
// dictionary, opened, titled, resized within the constraint and moved (the owner told),
// closed with the close control (owner, patcher and boxes freed); menu commands only when
// enabled, check marks and "commandupdate"; the host's save commands through the dialog queue;
// the clipboard; keys and the focus; and every allocation of making a window failing in turn.
#include "tests/ui/fixture.h"

#include "vorn/patcher/clipboard.h"

using namespace uitest;

namespace {

struct WindowTest : Fixture {
    vorn::Box *t = nullptr;
    void SetUp() override {
        Fixture::SetUp();
        t = make("t", "uibox");
    }
    // The window as a double-click on box t opens it.
    uiowner *open() {
        vorn::ActingScope acting(t->inner);
        return uibox_openwindow(ui(t));
    }
    vn_object *view(uiowner *w) { return w->patcherview; }
    bool run(uiowner *w, const char *cmd) { return vorn::view_command_run(view(w), gensym(cmd)); }
    long checked(uiowner *w, const char *cmd) {
        vorn::view_command_state(view(w), gensym(cmd));  // as a menu asks before it shows
        return vorn::view_command_checked(view(w), gensym(cmd));
    }
};

TEST_F(WindowTest, AWindowIsMadeFromThePatcherDictionaryAndOpensWithOneView) {
    vn_atom r[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(r + i, 100 + 100 * (i / 2) * 2);
    auto *w = reinterpret_cast<uiowner *>(
        object_new_imp(gensym("nobox"), gensym("uiowner"), gensym(""), 4, r));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(jpatcher_get_firstview(w->patcher), nullptr);  // none until it opens
    vn_rect pr{};
    jpatcher_get_rect(w->patcher, &pr);
    EXPECT_EQ(pr.width, 300);
    EXPECT_EQ(object_attr_getsym(w->patcher, gensym("title")), gensym("Untitled"));
    vorn::Patcher *wp = vorn::patcher_of_object(w->patcher);
    ASSERT_NE(wp, nullptr);
    EXPECT_TRUE(wp->by_code);
    EXPECT_EQ(wp->locked, 1);
    EXPECT_EQ(wp->toolbarid, gensym("uiowner"));
    EXPECT_EQ(wp->minw, 150);
    EXPECT_EQ(wp->maxh, 2048);
    EXPECT_EQ(attr(&w->view->b.b_ob, "patching_rect"), "5. 5. 292. 292.");
    object_free(w);

    w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(view(w), nullptr);
    EXPECT_EQ(jpatcher_get_firstview(w->patcher), view(w));
    EXPECT_EQ(vorn::window_find("t"), vorn::patcher_of_object(w->patcher));
    EXPECT_EQ(vorn::view_title(view(w)), "uiwindow");
    EXPECT_TRUE(vorn::view_visible(view(w)));
    EXPECT_EQ(vorn::box_find("t.view")->inner, &w->view->b.b_ob);
    EXPECT_EQ(vorn::patcher_of_object(w->patcher)->focus, &w->view->b.b_ob);
    EXPECT_EQ(attr(view(w), "rect"), "100. 100. 300. 300.");
    patcherview_set_visible(view(w), 0);
    EXPECT_FALSE(vorn::view_visible(view(w)));
    EXPECT_EQ(open(), w);  // a second double-click shows the same window
    EXPECT_TRUE(vorn::view_visible(view(w)));
    // What a window made by code shows is saved by its maker: its patcher keeps no changes.
    vorn::Patcher *made = vorn::patcher_of_object(w->patcher);
    EXPECT_FALSE(vorn::patcher_changed(made));
    EXPECT_EQ(jpatcher_set_dirty(w->patcher, 1), VN_ERR_NONE);
    EXPECT_FALSE(vorn::patcher_changed(made));
}

TEST_F(WindowTest, ResizingKeepsTheConstraintAndTellsTheOwner) {
    uiowner *w = open();
    ASSERT_NE(w, nullptr);
    struct Case {
        vn_rect asked;
        const char *rect;
        const char *fitted;
    } const kCases[] = {
        {{100, 100, 500, 400}, "100. 100. 500. 400.", "post uiowner: view fitted to 492 392"},
        {{100, 100, 20, 5000}, "100. 100. 150. 2048.", "post uiowner: view fitted to 142 2040"},
        {{30, 40, 150, 2048}, "30. 40. 150. 2048.", ""},  // moved: the owner is told, the size holds
    };
    for (const Case &c : kCases) {
        lines.clear();
        vorn::view_set_rect(view(w), c.asked);
        EXPECT_EQ(attr(view(w), "rect"), c.rect);
        if (*c.fitted) {
            EXPECT_TRUE(printed(c.fitted)) << ::testing::PrintToString(lines);
        }
        EXPECT_EQ(lines.size(), 1u);
    }
    vn_rect in_view{};
    jbox_get_rect_for_view(&w->view->b.b_ob, view(w), &in_view);
    EXPECT_EQ(in_view.width, 142);
    EXPECT_EQ(in_view.height, 2040);
    double saved[4];
    auto getsaverect = reinterpret_cast<void (*)(vn_object *, double *)>(object_getmethod(view(w), gensym("getsaverect")));
    ASSERT_NE(getsaverect, nullptr);
    getsaverect(view(w), saved);
    EXPECT_EQ(saved[0], 30);
    EXPECT_EQ(saved[3], 2048);
}

TEST_F(WindowTest, ClosingFreesOwnerPatcherAndBoxesAndNothingLeaks) {
    Alive before = alive();
    uiowner *w = open();
    ASSERT_NE(w, nullptr);
    vorn::view_set_rect(view(w), vn_rect{10, 20, 400, 300});
    lines.clear();
    vorn::patcher_free(vorn::window_find("t"));  // the close control
    EXPECT_EQ(lines, std::vector<std::string>{"post uiowner: window closing"});
    EXPECT_EQ(ui(t)->owner, nullptr);
    EXPECT_EQ(vorn::window_find("t"), nullptr);
    EXPECT_EQ(vorn::box_find("t.view"), nullptr);
    double expect[4] = {10, 20, 400, 300};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ui(t)->editorrect[i], expect[i]);
    EXPECT_EQ(alive(), before);
    // The next double-click opens a new window where the last one was.
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(attr(view(w), "rect"), "10. 20. 400. 300.");
    // Freeing the box closes its window too.
    vorn::box_free(t);
    t = nullptr;
    EXPECT_EQ(vorn::window_find("t"), nullptr);
}

TEST_F(WindowTest, CommandsRunOnlyWhenEnabledAndCheckMarksFollowTheEnablers) {
    uiowner *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(checked(w, "level1"), 0);
    EXPECT_EQ(checked(w, "level2"), 0);
    EXPECT_TRUE(run(w, "level2"));
    EXPECT_EQ(w->view->level, 2);
    EXPECT_EQ(checked(w, "level2"), 1);
    EXPECT_EQ(checked(w, "level1"), 0);
    EXPECT_EQ(vorn::view_command_state(view(w), gensym("never")), 0);
    EXPECT_FALSE(run(w, "never"));
    EXPECT_FALSE(printed("post uiowner: never ran"));
    EXPECT_EQ(vorn::view_command_state(view(w), gensym("nosuch")), -1);
    // "commandupdate" asks again for every command; the owner sends it when its view changed.
    g_uitest_enabler_calls = 0;
    object_method_typed(view(w), gensym("commandupdate"), 0, nullptr, nullptr);
    EXPECT_EQ(g_uitest_enabler_calls, 2);
    vorn::box_mouse(vorn::box_find("t.view"), "up", vn_point{1, 1}, 0);
    EXPECT_EQ(g_uitest_enabler_calls, 4);
    // The host's query: the enabler's answer, the cell left alone without a command.
    long e = 7;
    EXPECT_EQ(object_commandenabled(&w->ob, gensym("never"), &e), VN_ERR_NONE);
    EXPECT_EQ(e, 0);
    e = 7;
    EXPECT_EQ(object_commandenabled(&w->ob, gensym("nosuch"), &e), VN_ERR_NOT_FOUND);
    EXPECT_EQ(e, 7);
    // An owner freed before its window is no owner any more; without one nothing runs.
    vn_object *gone = dictionary_new();
    object_attr_setobj(view(w), gensym("commandtarget"), gone);
    object_free(gone);
    EXPECT_EQ(vorn::view_command_owner(view(w)), nullptr);
    EXPECT_FALSE(run(w, "level1"));
    EXPECT_EQ(vorn::view_command_checked(view(w), gensym("level2")), 0);
}

TEST_F(WindowTest, SaveAsAsksThroughTheDialogAndSaveReusesTheFile) {
    uiowner *w = open();
    ASSERT_NE(w, nullptr);
    vorn::path_set_default("/tmp");
    vorn::dialog_queue_file("first");
    vorn::dialog_queue_file("second.dat");
    EXPECT_TRUE(run(w, "windsaveas"));
    EXPECT_EQ(lines, (std::vector<std::string>{"post uiowner: windsaveas ran", "post uiowner: saveto /tmp/first.txt"}));
    lines.clear();
    EXPECT_TRUE(run(w, "windsave"));  // the same file, no dialog
    EXPECT_EQ(lines, (std::vector<std::string>{"post uiowner: windsave ran", "post uiowner: saveto /tmp/first.txt"}));
    lines.clear();
    EXPECT_TRUE(run(w, "windsaveas"));  // the next answer in the queue
    EXPECT_TRUE(printed("post uiowner: saveto /tmp/second.dat"));
    lines.clear();
    vorn::dialog_queue_cancel();
    EXPECT_TRUE(run(w, "windsaveas"));
    EXPECT_EQ(lines, std::vector<std::string>{"post uiowner: windsaveas ran"});
}

TEST_F(WindowTest, TheClipboardTakesTextWithLineFeedsAndQuotesAndGivesItBack) {
    uiowner *w = open();
    ASSERT_NE(w, nullptr);
    vorn::clipboard_set_text("");
    EXPECT_EQ(vorn::view_command_state(view(w), gensym("paste")), 0);  // "hastext" answers non-zero
    EXPECT_TRUE(run(w, "copy"));
    EXPECT_EQ(vorn::clipboard_text(), "level 3\n\"quoted\" line\n");
    EXPECT_EQ(vorn::view_command_state(view(w), gensym("paste")), 1);
    EXPECT_TRUE(run(w, "paste"));
    EXPECT_TRUE(printed("post uiowner: pasted \"level 3\\n\\\"quoted\\\" line\\n\" (22 bytes)"))
        << ::testing::PrintToString(lines);
    // An empty clipboard leaves the handle empty.
    vorn::clipboard_set_text("");
    vn_object *cb = object_new_imp(gensym("nobox"), gensym("clipboard"), gensym(""), 0, nullptr);
    ASSERT_NE(cb, nullptr);
    vn_handle h = sysmem_newhandle(8);
    auto gettext = reinterpret_cast<vn_err (*)(vn_object *, vn_handle, long)>(object_getmethod(cb, gensym("gettext")));
    EXPECT_EQ(gettext(cb, h, VN_CLIPBOARD_TEXT), VN_ERR_NONE);
    EXPECT_EQ(sysmem_handlesize(h), 0);
    EXPECT_EQ(gettext(cb, h, 2), VN_ERR_BAD_ARG);
    sysmem_freehandle(h);
    object_free(cb);
}

TEST_F(WindowTest, AKeyfilterThatAnswersOneKeepsKeyFromRunning) {
    vorn::Box *b = make("k", "uibox");
    vorn::box_key(b, 'x', 0, 'x');
    vorn::box_key(b, 'b', 2, 'b');
    EXPECT_EQ(lines, (std::vector<std::string>{"post k: keyfilter took x", "post k: key 98 2 98"}));
}

// Every allocation of making and opening a window fails in turn: the box gets no window, or
// one whole (patcher, view box, and a patcher view once opened), and nothing leaks.
TEST_F(WindowTest, EachAllocationOfMakingAWindowFailingGivesNoneOrAWholeOne) {
    Alive before = alive();
    long start = vorn::mem_allocation_count();
    ASSERT_NE(open(), nullptr);
    long needed = vorn::mem_allocation_count() - start;
    vorn::patcher_free(vorn::window_find("t"));
    ASSERT_EQ(alive(), before);
    ASSERT_GT(needed, 3);
    long none = 0, unopened = 0;
    for (long n = 1; n <= needed; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(needed) + " fails");
        vorn::mem_fail_nth(n);
        uiowner *w = open();
        vorn::mem_fail_nth(0);
        if (w) {
            ASSERT_NE(w->patcher, nullptr);
            ASSERT_NE(w->view, nullptr);
            EXPECT_EQ(vorn::box_find("t.view")->inner, &w->view->b.b_ob);
            // Opening may have failed alone: the window is there, and opens when asked again.
            if (!view(w)) {
                ++unopened;
                ASSERT_EQ(open(), w);
            }
            ASSERT_NE(view(w), nullptr);
            EXPECT_EQ(jpatcher_get_firstview(w->patcher), view(w));
            vorn::patcher_free(vorn::window_find("t"));
        } else {
            ++none;
            EXPECT_EQ(ui(t)->owner, nullptr);
            EXPECT_EQ(vorn::window_find("t"), nullptr);
        }
        EXPECT_EQ(alive(), before);
    }
    // Each step fails somewhere in the ladder: making the window, and opening it.
    EXPECT_GT(none, 0);
    EXPECT_EQ(unopened, 1);
}

}  // namespace
