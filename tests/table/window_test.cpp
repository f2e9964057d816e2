// window_test.cpp: the editor window where a script cannot see the effect: the view filling the
// window as it is resized, the tool and zoom commands with their check marks, the save hooks,
// the view's own table followed after a rename, and opening short of memory at every step.
#include "tests/table/support.h"

#include "view/grafel.h"
#include "vorn/files/files.h"
#include "tests/support/picture.h"
#include "vorn/patcher/patcherpicture.h"
#include "vorn/patcher/views.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>

using namespace tabletest;

namespace {

std::vector<double> view_rect(const tablewindow *w) {
    vn_rect r{};
    EXPECT_EQ(jbox_get_rect_for_view(w->view, w->patcherview, &r), VN_ERR_NONE);
    return {r.x, r.y, r.width, r.height};
}

// The window as it shows on screen.
testpic::Picture snapshot(const tablewindow *w) {
    vorn::Patcher *p = vorn::patcher_of_view(w->patcherview);
    int width = 0, height = 0;
    vorn::patcher_picture_size(p, w->patcherview, &width, &height);
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(s);
    vorn::patcher_draw(p, w->patcherview, cr);
    cairo_destroy(cr);
    testpic::Picture pic = testpic::picture_of(s);
    cairo_surface_destroy(s);
    return pic;
}

}  // namespace

TEST(EditorWindow, TheViewFillsTheWindowWithinItsLimits) {
    Box b("");
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(window_rect(w), (std::vector<double>{100, 100, 300, 300}));
    EXPECT_EQ(view_rect(w), (std::vector<double>{5, 5, 292, 292}));
    const struct {
        double width, height;      // asked for
        double gotw, goth;         // what the window keeps
    } cases[] = {
        {500, 400, 500, 400},
        {100, 100, 150, 170},
        {149, 171, 150, 171},
        {5000, 5000, 2048, 2048},
        {2049, 300, 2048, 300},
        {300, 300, 300, 300},
    };
    for (const auto &k : cases) {
        resize_window(w, 100, 100, k.width, k.height);
        EXPECT_EQ(window_rect(w), (std::vector<double>{100, 100, k.gotw, k.goth})) << k.width;
        EXPECT_EQ(view_rect(w), (std::vector<double>{5, 5, k.gotw - 8, k.goth - 8})) << k.width;
    }
}

// In pixels: the view's background fills the window from 5, 5 and leaves 3 at the right and
// bottom, at the size it opened with and after a resize.
TEST(EditorWindow, TheViewShowsFiveFromTheTopLeftAndThreeFromTheRightAndBottom) {
    Box b("@size 4 @range 100");
    b.send("set 0 50 50 50 50");  // points at mid-height only
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    const testpic::Rgba8 bg = testpic::rgba8(0.93, 0.93, 0.93, 1);
    for (auto [width, height] : {std::pair{300, 300}, std::pair{500, 400}}) {
        resize_window(w, 100, 100, width, height);
        testpic::Picture p = snapshot(w);
        ASSERT_EQ(p.width, width);
        ASSERT_EQ(p.height, height);
        const testpic::Rgba8 canvas = p.at(0, 0);
        EXPECT_NE(canvas, bg);
        EXPECT_TRUE(rect_is(p, 0, 0, width, 5, canvas)) << width;
        EXPECT_TRUE(rect_is(p, 0, 0, 5, height, canvas)) << width;
        EXPECT_TRUE(rect_is(p, width - 3, 0, 3, height, canvas)) << width;
        EXPECT_TRUE(rect_is(p, 0, height - 3, width, 3, canvas)) << width;
        // The view's corners and a band under its top edge, clear of its points and tabs.
        EXPECT_TRUE(rect_is(p, 20, 5, width - 8 - 30, 30, bg)) << width;
        EXPECT_TRUE(rect_is(p, 20, height - 3 - 30, width - 8 - 30, 30, bg)) << width;
    }
}

TEST(EditorWindow, ToolCommandsMoveTheViewsToolAndTheCheckMark) {
    Box b("");
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    const char *tools[] = {"penciltool", "selecttool", "linetool", "handtool"};
    auto marks = [&] {
        std::vector<long> got;
        for (const char *t : tools) {
            EXPECT_EQ(command_enabled(w, t), 1) << t;
            got.push_back(command_checked(w, t));
        }
        return got;
    };
    EXPECT_EQ(marks(), (std::vector<long>{1, 0, 0, 0}));
    EXPECT_TRUE(run_command(w, "linetool"));
    EXPECT_EQ(object_attr_getlong(w->view, gensym("tool")), GRAFEL_TOOL_LINE);
    EXPECT_EQ(marks(), (std::vector<long>{0, 0, 1, 0}));
    // The view's own keys change the tool too; the marks follow at the next query.
    key(w, 'm');
    EXPECT_EQ(marks(), (std::vector<long>{0, 1, 0, 0}));
    object_attr_setlong(w->view, gensym("tool"), GRAFEL_TOOL_HAND);
    EXPECT_EQ(marks(), (std::vector<long>{0, 0, 0, 1}));
}

TEST(EditorWindow, ZoomCommandsAreNeverOfferedWhileTheViewsKeysZoom) {
    Box b("");
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(command_enabled(w, "zoomin"), 0);
    EXPECT_EQ(command_enabled(w, "zoomout"), 0);
    key(w, '=');
    EXPECT_DOUBLE_EQ(view_of(w)->zoomx, 1.2);
    EXPECT_EQ(command_enabled(w, "zoomin"), 0);
    // Called directly, the commands do reach the view.
    EXPECT_EQ(tablewindow_zoomin(w, gensym("zoomin")), 0);
    EXPECT_DOUBLE_EQ(view_of(w)->zoomx, 1.2 * 1.2);
    EXPECT_EQ(tablewindow_zoomout(w, gensym("zoomout")), 0);
    EXPECT_DOUBLE_EQ(view_of(w)->zoomx, 1.2 * 1.2 * 0.8);
    for (const char *c : {"windsave", "windsaveas", "selectall"}) EXPECT_EQ(command_enabled(w, c), 1) << c;
}

TEST(EditorWindow, SaveHooksOfferTextFilesAndWriteTheTableTheBoxShows) {
    Box first("save_first @size 3"), b("save_first");
    first.send("set 0 1 2 3");
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    short count = 0;
    vn_fourcc *types = nullptr;
    tablewindow_gettypelist(w, &count, &types);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(types[0], VN_FILETYPE_TEXT);
    EXPECT_EQ(types[0], VN_FOURCC('T', 'E', 'X', 'T'));
    sysmem_freeptr(types);  // the list is the caller's
    vn_fourcc type = 0;
    tablewindow_getdeftype(w, &type);
    EXPECT_EQ(type, 0x54455854u);
    char ext[VN_DEFEXT_MAX] = "xxxxxxxx";
    EXPECT_EQ(tablewindow_getdefext(w, ext), VN_ERR_NONE);
    EXPECT_STREQ(ext, ".txt");

    // The box moved to another table after the window was opened: that one is written.
    Box other("save_second @size 2", "o");
    other.send("set 0 7 8");
    b.send("refer save_second");
    char tmpl[] = "/tmp/vorn-window-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    vn_pathid path = vorn::path_for_folder(dir);
    EXPECT_EQ(tablewindow_saveto(w, "editor_saved.txt", path), VN_ERR_NONE);
    std::ifstream in(dir + "/editor_saved.txt");
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "table 7 8;\n");
    std::filesystem::remove_all(dir);
}

// The menu follows a selection made with the mouse at once: the window asks the host to
// update its commands when the selection ends, before anyone queries them.
TEST(EditorWindow, AMouseSelectionOffersTheEditCommandsAtOnce) {
    Box b("@size 10");
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    key(w, 'm');
    vorn::Box *vb = vorn::ui_box(w->view);
    vorn::box_mouse(vb, "down", vn_point{60, 100}, 0);
    vorn::box_mouse(vb, "drag", vn_point{150, 100}, 0);
    forget_menu_states(w);
    vorn::box_mouse(vb, "up", vn_point{150, 100}, 0);
    auto state = [&](const char *cmd) { return menu_state(w, cmd); };
    for (const char *cmd : {"cut", "copy", "clr"}) EXPECT_EQ(state(cmd), 1) << cmd;
    EXPECT_EQ(state("selectall"), 1);
    EXPECT_EQ(state("zoomin"), 0);
}

// The store the window was opened with is released when the box moves on; the edit commands
// work on the table the view shows.
TEST(EditorWindow, EditCommandsWorkOnTheTableTheViewShows) {
    Box b("follow_first @size 6");
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    b.send("refer");  // a private table: the first one is freed with its last box
    EXPECT_EQ(gensym("follow_first")->s_thing, nullptr);
    EXPECT_EQ(view_of(w)->t.store, b.store());
    b.send("set 0 1 2 3 4 5 6");
    EXPECT_TRUE(run_command(w, "selectall"));
    EXPECT_EQ(view_of(w)->selend, 6);
    EXPECT_TRUE(run_command(w, "cut"));
    EXPECT_EQ(b.values(), (std::vector<int32_t>{1, 2}));
}

// Short of memory at any step of opening, a double-click makes a whole editor (a window on
// screen with its view on the box's table) or none, and the box stays as it was.
TEST(EditorWindow, OpeningShortOfMemoryMakesAWholeWindowOrNone) {
    Console quiet;
    Box b("short_window @size 4");
    long before = vorn::mem_live_blocks();
    long refused = 0;
    for (long n = 1; n < 2000; ++n) {
        long start = vorn::mem_allocation_count();
        vorn::mem_fail_nth(n);
        dblclick(b);
        vorn::mem_fail_nth(0);
        bool failed_somewhere = vorn::mem_allocation_count() - start >= n;
        if (tablewindow *w = editor(b)) {
            EXPECT_NE(w->patcherview, nullptr) << "allocation " << n;
            ASSERT_NE(w->view, nullptr) << "allocation " << n;
            EXPECT_EQ(view_of(w)->t.store, b.store()) << "allocation " << n;
            EXPECT_EQ(b.x->t.editbox, w->view) << "allocation " << n;
            table_closeeditor(b.x);
        } else {
            ++refused;
            EXPECT_EQ(b.x->t.editbox, nullptr) << "allocation " << n;
        }
        EXPECT_EQ(b.x->editor, nullptr);
        EXPECT_EQ(b.store()->size, 4);
        EXPECT_EQ(vorn::mem_live_blocks(), before) << "allocation " << n;
        if (!failed_somewhere) break;
    }
    EXPECT_GT(refused, 3);
}
