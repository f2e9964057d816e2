// box_test.cpp: UI boxes as the host makes and keeps them: the new dictionary of a typed box
// (defaults, style colours, never a default through a getter of the class's own), legacy
// defaults of a saved one, rectangles per view and "oksize", redraws of paint attributes,
// cursors and hint tracking.
#include "tests/ui/fixture.h"

using namespace uitest;

namespace {

using BoxTest = Fixture;

TEST_F(BoxTest, ATypedBoxStandsWhereItsTextSaysOrAtTheClassDefault) {
    struct Case {
        const char *text;
        const char *rect;
    } const kCases[] = {
        {"uibox", "100. 100. 60. 50."},  // the class default size, at the margin of an empty patcher
        {"uibox @patching_rect 10 20 30 35", "10. 20. 30. 35."},   // made at that size: no oksize
        {"uibox @level 2 @patching_rect 1.5 2 200 100", "1.5 2. 200. 100."},
    };
    int n = 0;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.text);
        vorn::Box *b = make("b" + std::to_string(n++), c.text);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(attr(b->inner, "patching_rect"), c.rect);
        vn_rect r{};
        ASSERT_EQ(jbox_get_rect_for_view(b->inner, vorn::patcher_firstview(p), &r), VN_ERR_NONE);
        EXPECT_EQ(r.width, b->rect.width);
        EXPECT_EQ(r.height, b->rect.height);
        EXPECT_EQ(vorn::box_flags(b), VN_BOX_VIEW_FLAGS);
    }
    EXPECT_EQ(VN_BOX_VIEW_FLAGS, 335);
}

TEST_F(BoxTest, ANewBoxGetsDefaultsAndStyleColoursButNoDefaultThroughItsOwnGetter) {
    g_uitest_shared = 5;  // held outside the box, as a shared table's size is
    vorn::Box *a = make("a", "uibox");
    vorn::Box *b = make("b", "uibox @level 9 @bgcolor 1 0 0 1");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(g_uitest_shared, 5);  // its default 7 would have overwritten it
    EXPECT_EQ(ui(a)->level, 3);
    EXPECT_EQ(ui(b)->level, 9);
    EXPECT_EQ(attr(a->inner, "bgcolor"), "0.93 0.93 0.93 1.");
    EXPECT_EQ(attr(a->inner, "pointcolor"), "0. 0. 0. 1.");  // style "color"
    EXPECT_EQ(attr(a->inner, "linecolor"), "0. 0. 0. 0.3");  // style "elementcolor"
    EXPECT_EQ(attr(b->inner, "bgcolor"), "1. 0. 0. 1.");
    // The text may still set it: that is the user's own value.
    make("c", "uibox @shared 11");
    EXPECT_EQ(g_uitest_shared, 11);
}

TEST_F(BoxTest, ASavedDictionaryKeepsItsColoursAndGetsLegacyDefaultsForTheOthers) {
    vn_dictionary *d = dictionary_new();
    vn_atom blue[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(blue + i, i == 2 || i == 3 ? 1 : 0);
    dictionary_appendatoms(d, gensym("bgcolor"), 4, blue);
    std::string error;
    vorn::Box *b = vorn::box_new_dictionary(p, "old", gensym("uibox"), "uibox", d, vn_rect{0, 0, 50, 50}, &error);
    object_free(d);
    ASSERT_NE(b, nullptr) << error;
    EXPECT_EQ(attr(b->inner, "bgcolor"), "0. 0. 1. 1.");
    EXPECT_EQ(attr(b->inner, "linecolor"), "0.5 0.5 0.5 1.");  // from "legacydefaults"
    EXPECT_EQ(attr(b->inner, "pointcolor"), "0. 0. 0. 0.");   // neither saved nor legacy
}

TEST_F(BoxTest, SizeChangesAfterCreationAreOfferedToOksize) {
    vorn::Box *b = make("b", "uibox @patching_rect 0 0 10 10");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(attr(b->inner, "patching_rect"), "0. 0. 10. 10.");
    struct Case {
        vn_rect asked;
        const char *got;
    } const kCases[] = {
        {{5, 5, 20, 100}, "5. 5. 40. 100."},
        {{5, 5, 100, 30}, "5. 5. 100. 40."},
        {{7, 8, 100, 40}, "7. 8. 100. 40."},
        {{0, 0, 64, 64}, "0. 0. 64. 64."},
    };
    for (const Case &c : kCases) {
        vn_atom a[4];
        vorn::rect_to_atoms(c.asked, a);
        EXPECT_EQ(object_attr_setvalueof(b->inner, gensym("patching_rect"), 4, a), VN_ERR_NONE);
        EXPECT_EQ(attr(b->inner, "patching_rect"), c.got);
    }
}

TEST_F(BoxTest, ARectangleSetApartForAViewLeavesThePatchingRect) {
    vorn::Box *b = make("b", "uibox @patching_rect 1 2 100 80");
    vn_object *view = vorn::patcher_firstview(p);
    vn_rect r{5, 5, 20, 200};
    ASSERT_EQ(jbox_set_rect_for_view(b->inner, view, &r), VN_ERR_NONE);
    EXPECT_EQ(r.width, 40);  // oksize raised it, and the caller sees what was set
    vn_rect in_view{}, plain{};
    jbox_get_rect_for_view(b->inner, view, &in_view);
    jbox_get_rect_for_view(b->inner, nullptr, &plain);
    EXPECT_EQ(in_view.x, 5);
    EXPECT_EQ(in_view.height, 200);
    EXPECT_EQ(plain.x, 1);
    EXPECT_EQ(plain.width, 100);
    EXPECT_EQ(vorn::box_rect_for_view(b, view).width, 40);
    vn_rect bad{0, 0, 1.0 / 0.0, 10};
    EXPECT_EQ(jbox_set_rect_for_view(b->inner, view, &bad), VN_ERR_BAD_ARG);
    EXPECT_NE(jbox_get_rect_for_view(p->obj, view, &r), VN_ERR_NONE);  // not a UI box
}

// What the window's title follows: the mark, and a serial that moves only when it turns.
TEST_F(BoxTest, APatcherIsChangedByItsBoxesAndByTheirOwnCallButNotByAViewsRectangle) {
    EXPECT_FALSE(vorn::patcher_changed(p));
    vorn::Box *b = make("b", "uibox @patching_rect 1 2 100 80");
    EXPECT_TRUE(vorn::patcher_changed(p));
    uint64_t serial = vorn::patcher_changed_serial();
    EXPECT_EQ(jpatcher_set_dirty(p->obj, 1), VN_ERR_NONE);
    EXPECT_EQ(vorn::patcher_changed_serial(), serial);  // changed already
    EXPECT_EQ(jpatcher_set_dirty(p->obj, 0), VN_ERR_NONE);
    EXPECT_FALSE(vorn::patcher_changed(p));
    EXPECT_EQ(vorn::patcher_changed_serial(), serial + 1);
    vn_rect r{5, 5, 100, 80};
    ASSERT_EQ(jbox_set_rect_for_view(b->inner, vorn::patcher_firstview(p), &r), VN_ERR_NONE);
    EXPECT_FALSE(vorn::patcher_changed(p));  // a window's own placing is not saved
    ASSERT_EQ(jbox_set_rect_for_view(b->inner, nullptr, &r), VN_ERR_NONE);
    EXPECT_TRUE(vorn::patcher_changed(p));
    EXPECT_EQ(vorn::patcher_changed_serial(), serial + 2);
    EXPECT_EQ(jpatcher_set_dirty(b->inner, 1), VN_ERR_INVALID_PTR);  // a box is no patcher
    EXPECT_EQ(jpatcher_set_dirty(nullptr, 1), VN_ERR_INVALID_PTR);
}

TEST_F(BoxTest, OnlyAttributesWithThePaintPropertyRedrawTheBox) {
    vorn::Box *b = make("b", "uibox");
    vorn::box_redraw_count(b->inner);
    object_attr_setlong(b->inner, gensym("level"), 2);
    EXPECT_EQ(vorn::box_redraw_count(b->inner), 1);
    object_attr_setlong(b->inner, gensym("hidden"), 2);
    EXPECT_EQ(vorn::box_redraw_count(b->inner), 0);
    jbox_redraw(&ui(b)->b);
    jbox_redraw(&ui(b)->b);
    EXPECT_EQ(vorn::box_redraw_count(b->inner), 2);
    EXPECT_EQ(vorn::box_redraw_count(b->inner), 0);
}

TEST_F(BoxTest, CursorsAndHintTrackingAreRecordedPerBox) {
    vorn::Box *a = make("a", "uibox"), *b = make("b", "uibox");
    EXPECT_EQ(a->cursor, VN_CURSOR_NONE);
    EXPECT_TRUE(vorn::box_mouse(a, "down", vn_point{3, 4}, 2));
    EXPECT_TRUE(vorn::box_mouse(b, "leave", vn_point{0, 0}, 0));
    EXPECT_EQ(a->cursor, VN_CURSOR_CROSSHAIR);
    EXPECT_EQ(b->cursor, VN_CURSOR_ARROW);
    EXPECT_EQ(a->hinttrack, 1);
    EXPECT_EQ(b->hinttrack, 0);
    EXPECT_FALSE(vorn::box_mouse(a, "wheel", vn_point{0, 0}, 0));
    EXPECT_TRUE(printed("post a: mousedown 3 4 2 in 60x50"));
    // A click on a box that takes the focus gives it the focus.
    EXPECT_EQ(p->focus, a->inner);
}

TEST_F(BoxTest, TheHostKeepsThePropertiesAndServesObsoleteAttributes) {
    vn_class *c = class_findbyname(gensym("box"), gensym("uibox"));
    std::vector<vn_atom> v;
    ASSERT_TRUE(vorn::class_attr_property(c, gensym("bgcolor"), gensym("category"), v));
    EXPECT_EQ(vorn::atoms_to_text((long)v.size(), v.data()), "Look");
    EXPECT_FALSE(vorn::class_attr_property(c, gensym("level"), gensym("category"), v));  // sticky cleared
    ASSERT_TRUE(vorn::class_attr_property(c, gensym("style"), gensym("introduced"), v));
    EXPECT_EQ(vorn::atoms_to_text((long)v.size(), v.data()), "7.0.0");
    EXPECT_EQ(vorn::class_attr_flags(c, gensym("hidden")), VN_ATTR_SET_OPAQUE_USER);
    vorn::Box *b = make("b", "uibox");
    vn_atom a[2];
    atom_setlong(a, 1);
    atom_setsym(a + 1, gensym("x"));
    EXPECT_EQ(object_attr_setvalueof(b->inner, gensym("oldthing"), 2, a), VN_ERR_NONE);
    EXPECT_EQ(attr(b->inner, "oldthing"), "");
    EXPECT_EQ(object_dictionaryarg(2, a), nullptr);
}

TEST_F(BoxTest, AUiBoxMadeOutsideAPatcherHasARectangleOfItsOwn) {
    Alive before = alive();
    vn_dictionary *d = dictionary_new();
    vn_atom r[4];
    vorn::rect_to_atoms(vn_rect{1, 2, 30, 40}, r);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    vn_atom a;
    atom_setobj(&a, d);
    vn_object *x = object_new_typed(gensym("box"), gensym("uibox"), 1, &a);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(attr(x, "patching_rect"), "1. 2. 30. 40.");
    object_free(x);
    object_free(d);
    EXPECT_EQ(alive(), before);
}

}  // namespace
