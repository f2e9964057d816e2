// undo_test.cpp: the editor's undo and redo: cut, paste and clear taken back and forward with
// their sizes, enablers that follow the view's history (and the menu told at once), and a
// read-only view that lets the editor copy only.
#include "tests/table/support.h"

#include "view/grafel.h"
#include "vorn/patcher/clipboard.h"
#include "vorn/patcher/views.h"

#include <fstream>

using namespace tabletest;

namespace {

// Writes the view's fields directly, with no mouse event. The end is exclusive: 2 to 5 covers
// entries 2, 3 and 4.
void select(tablewindow *w, int32_t start, int32_t end) {
    view_of(w)->selstart = start;
    view_of(w)->selend = end;
}

std::vector<int32_t> iota(int n) {
    std::vector<int32_t> v(n);
    for (int i = 0; i < n; ++i) v[i] = i;
    return v;
}

// The message that fills a table of n with iota(n).
std::string set_iota(int n) {
    // The first number is the index to start at and the values follow it, so n = 4 gives "set 0 0
    // 1 2 3".
    std::string s = "set 0";
    for (int32_t v : iota(n)) s += " " + std::to_string(v);
    return s;
}

}  // namespace

// Each case starts from 0, 1, 2 and so on, runs one command on a selection, then takes it back and
// forward twice. Pasting "7 8 9" over entries 2 and 3 of ten removes two values and adds three,
// leaving eleven. Text without numbers only removes the selection, so "abc" over 1 to 4 of five
// leaves 0 and 4. No case ends with fewer than two values: clearing all eight keeps 0 and 1.
TEST(EditorUndo, EditCommandsGoBackAndForthWithTheirSizes) {
    const struct {
        const char *command;
        int size;
        int32_t selstart, selend;
        const char *clipboard;
        std::vector<int32_t> after;
    } cases[] = {
        {"cut", 8, 2, 5, "", {0, 1, 5, 6, 7}},
        {"clr", 8, 2, 5, "", {0, 1, 5, 6, 7}},
        {"clr", 8, 0, 8, "", {0, 1}},
        {"cut", 6, 4, 6, "", {0, 1, 2, 3}},
        {"paste", 10, 2, 4, "7 8 9", {0, 1, 7, 8, 9, 4, 5, 6, 7, 8, 9}},
        {"paste", 6, 0, 6, "-1", {-1, 0}},
        {"paste", 5, 1, 4, "abc", {0, 4}},
        {"paste", 4, 3, 4, "5 5 5", {0, 1, 2, 5, 5, 5}},
    };
    for (const auto &k : cases) {
        Box b("@size " + std::to_string(k.size));
        b.send(set_iota(k.size));
        dblclick(b);
        tablewindow *w = editor(b);
        ASSERT_NE(w, nullptr);
        // Watches from after the fill, so the bangs counted below come from the edit, undo and
        // redo alone.
        Watch bangs(b.obj(), 1);
        vorn::clipboard_set_text(k.clipboard);
        select(w, k.selstart, k.selend);
        // The fill came before the window was opened, so the history starts empty.
        EXPECT_EQ(command_enabled(w, "undo"), 0) << k.command;
        ASSERT_TRUE(run_command(w, k.command)) << k.command;
        ASSERT_EQ(b.values(), k.after) << k.command;
        EXPECT_TRUE(bangs.take().empty()) << "edit commands do not bang";
        // The selection the command left is noted here rather than listed in the cases, because
        // redo has to bring it back along with the values.
        const int32_t sel[2] = {view_of(w)->selstart, view_of(w)->selend};
        // The second round shows that a redo puts the step back whole, so that it can be undone
        // again.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(command_enabled(w, "undo"), 1) << k.command;
            EXPECT_EQ(command_enabled(w, "redo"), 0) << k.command;
            ASSERT_TRUE(run_command(w, "undo")) << k.command;
            // Undo restores the size as well as the values, since the vectors are compared whole.
            // The selection returns to what it was before the command.
            EXPECT_EQ(b.values(), iota(k.size)) << k.command << " undone";
            EXPECT_EQ(view_of(w)->selstart, k.selstart) << k.command;
            EXPECT_EQ(view_of(w)->selend, k.selend) << k.command;
            // Unlike the edit itself, an undo or a redo sends exactly one bang. Each take gives
            // only those since the last one.
            EXPECT_EQ(bangs.take().size(), 1u) << k.command;
            EXPECT_EQ(command_enabled(w, "undo"), 0) << k.command;
            EXPECT_EQ(command_enabled(w, "redo"), 1) << k.command;
            ASSERT_TRUE(run_command(w, "redo")) << k.command;
            EXPECT_EQ(b.values(), k.after) << k.command << " redone";
            EXPECT_EQ(view_of(w)->selstart, sel[0]) << k.command;
            EXPECT_EQ(view_of(w)->selend, sel[1]) << k.command;
            EXPECT_EQ(bangs.take().size(), 1u) << k.command;
        }
    }
}

// An import, from the editor's File menu or by the view's own message, is one step: undo
// brings back the values and the size the table had, redo the file's.
TEST(EditorUndo, AnImportIsOneStepWithItsSize) {
    // The files make the table grow from 4 to 6, shrink from 8 to 2, and keep its size of 3 with
    // other values.
    const struct {
        const char *file;
        int size;
        std::vector<int32_t> after;
    } cases[] = {
        {"5 6 7 8 9 10", 4, {5, 6, 7, 8, 9, 10}},
        {"-1 2", 8, {-1, 2}},
        {"7\n8\n9\n", 3, {7, 8, 9}},
    };
    for (bool menu : {true, false}) {
        for (const auto &k : cases) {
            const std::string how = std::string(menu ? "Import... of " : "import of ") + k.file;
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before the import reads it. Truncating drops the previous case's text.
            std::ofstream(scratch_dir() + "/undo_import.txt", std::ios::trunc) << k.file;
            Box b("@size " + std::to_string(k.size));
            b.send(set_iota(k.size));
            dblclick(b);
            tablewindow *w = editor(b);
            ASSERT_NE(w, nullptr);
            if (menu) {
                // The answer has to be queued before the command opens its dialog. The bare name
                // is found because scratch_dir put its folder on the search path.
                vorn::dialog_queue_file("undo_import.txt");
                ASSERT_TRUE(run_command(w, "import")) << how;
            } else {
                vn_atom a;
                atom_setsym(&a, gensym("undo_import.txt"));
                // Sent to the view, not the box: a message to the box would leave no step to undo.
                object_method_typed(w->view, gensym("import"), 1, &a, nullptr);
            }
            // The import's deferred work has to run before the values are compared.
            vorn::run_deferred();
            ASSERT_EQ(b.values(), k.after) << how;
            for (int round = 0; round < 2; ++round) {
                EXPECT_EQ(command_enabled(w, "undo"), 1) << how;
                ASSERT_TRUE(run_command(w, "undo")) << how;
                EXPECT_EQ(b.values(), iota(k.size)) << how << " undone";
                // One undo empties the history, so the change of size and the new values are not
                // separate steps.
                EXPECT_EQ(command_enabled(w, "undo"), 0) << how;
                ASSERT_TRUE(run_command(w, "redo")) << how;
                EXPECT_EQ(b.values(), k.after) << how << " redone";
            }
        }
    }
}

// An import that takes nothing (the dialog cancelled, a file of words) is no step, and the
// steps before it stay.
TEST(EditorUndo, AnImportThatTakesNothingKeepsTheHistory) {
    // The file starts with a number, so this also checks that a refused file does not leave its
    // first value in the table.
    std::ofstream(scratch_dir() + "/undo_words.txt", std::ios::trunc) << "1\nsome words\n";
    Box b("@size 6");
    b.send("set 0 0 1 2 3 4 5");
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    select(w, 1, 3);
    // Clearing entries 1 and 2 of six leaves four values and one step, which both imports below
    // must not disturb.
    ASSERT_TRUE(run_command(w, "clr"));
    const std::vector<int32_t> cleared{0, 3, 4, 5};
    ASSERT_EQ(b.values(), cleared);
    Console console;
    vorn::dialog_queue_cancel();
    // The command still counts as run when its dialog is cancelled; only the table and the history
    // stay as they were.
    ASSERT_TRUE(run_command(w, "import"));
    vorn::run_deferred();
    vorn::dialog_queue_file("undo_words.txt");
    ASSERT_TRUE(run_command(w, "import"));
    vorn::run_deferred();
    EXPECT_EQ(b.values(), cleared);
    EXPECT_FALSE(console.lines.empty()) << "the refused file is reported";
    ASSERT_TRUE(run_command(w, "undo"));
    EXPECT_EQ(b.values(), iota(6)) << "the clear is the step undo takes";
    // With the clear taken back nothing remains, so neither import added a step of its own.
    EXPECT_EQ(command_enabled(w, "undo"), 0);
}

TEST(EditorUndo, TheMenuFollowsTheHistoryAtOnce) {
    Box b("@size 10");
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    vorn::Box *vb = vorn::ui_box(w->view);
    // Drops what opening the window may have recorded, so the states read below come from the
    // stroke.
    forget_menu_states(w);
    // Down, drag and up make one stroke of the pencil, the tool a new view starts with, and it
    // becomes a single step.
    vorn::box_mouse(vb, "down", vn_point{60, 100}, 0);
    vorn::box_mouse(vb, "drag", vn_point{90, 60}, 0);
    EXPECT_EQ(menu_state(w, "undo"), -2L) << "not before the stroke ends";
    vorn::box_mouse(vb, "up", vn_point{90, 60}, 0);
    // Read through menu_state, because command_enabled would ask the window itself and hide a
    // missing update.
    EXPECT_EQ(menu_state(w, "undo"), 1);
    EXPECT_EQ(menu_state(w, "redo"), 0);
    forget_menu_states(w);
    EXPECT_TRUE(run_command(w, "undo"));
    EXPECT_EQ(menu_state(w, "undo"), 0);
    EXPECT_EQ(menu_state(w, "redo"), 1);
    // One undo takes back the whole stroke, to the ten zeros of a new table.
    EXPECT_EQ(b.values(), std::vector<int32_t>(10, 0));
    // A message to the box leaves nothing to take back or forward, and the menu hears of it.
    forget_menu_states(w);
    // Sets entry 3 to 7. The stroke just undone could have been redone until now.
    b.send("3 7");
    EXPECT_EQ(menu_state(w, "redo"), 0);
    EXPECT_FALSE(run_command(w, "redo"));
    // Called past the menu, redo reports -1 with nothing to take forward, and the 7 stays.
    EXPECT_EQ(tablewindow_redo(w, gensym("redo")), -1);
    EXPECT_EQ(b.values()[3], 7);
}

TEST(EditorUndo, AReadOnlyViewLetsTheEditorCopyOnly) {
    Box b("@size 10");
    b.send("set 0 0 1 2 3 4 5 6 7 8 9");
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    select(w, 2, 5);
    // Leaves a step in the history before the view turns read-only, so undo is refused below for
    // that reason and not for want of a step.
    ASSERT_TRUE(run_command(w, "clr"));
    object_attr_setlong(w->view, gensym("readonly"), 1);
    vorn::clipboard_set_text("1 2 3");
    // A selection and a filled clipboard are in place, so cut, clr and paste are not refused for
    // lack of something to work on.
    select(w, 1, 3);
    for (const char *cmd : {"cut", "paste", "clr", "undo", "redo"}) {
        EXPECT_EQ(command_enabled(w, cmd), 0) << cmd;
        EXPECT_FALSE(run_command(w, cmd)) << cmd;
    }
    // Called directly, as a host without enablers would.
    EXPECT_EQ(tablewindow_clr(w, gensym("clr")), -1);
    // Cut and paste return 0 here where clr and undo return -1, so their result does not tell a
    // refusal. The comparison of the values below does.
    EXPECT_EQ(tablewindow_cut(w, gensym("cut")), 0);
    EXPECT_EQ(tablewindow_paste(w, gensym("paste")), 0);
    EXPECT_EQ(tablewindow_undo(w, gensym("undo")), -1);
    const std::vector<int32_t> kept = {0, 1, 5, 6, 7, 8, 9};
    EXPECT_EQ(b.values(), kept);
    EXPECT_EQ(command_enabled(w, "copy"), 1);
    EXPECT_TRUE(run_command(w, "copy"));
    // Entries 1 and 2 of the kept values are 1 and 5; the copied text has a space after each, the
    // last included.
    EXPECT_EQ(vorn::clipboard_text(), "1 5 ");
    EXPECT_TRUE(run_command(w, "selectall"));
    // Writable again, the clear can still be taken back.
    object_attr_setlong(w->view, gensym("readonly"), 0);
    // The refused calls left the step in the history, so one undo brings back all ten values.
    EXPECT_TRUE(run_command(w, "undo"));
    EXPECT_EQ(b.values(), iota(10));
}
