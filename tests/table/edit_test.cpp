// edit_test.cpp: the editor's edit commands with memory running out at each step in turn:
// every run leaves the table and the clipboard exactly as they were, with the console saying
// what could not be done, or exactly as asked, and leaks nothing.
#include "tests/table/support.h"

#include "view/grafel.h"
#include "vorn/patcher/clipboard.h"

using namespace tabletest;

namespace {

// The defaulted comparison takes values and clipboard together, so a cut that filled the clipboard
// but left the table alone equals neither the state before nor the one asked for.
struct State {
    std::vector<int32_t> values;
    std::string clipboard;
    bool operator==(const State &) const = default;
};

std::string show(const State &s) {
    std::string o = "[";
    for (int32_t v : s.values) o += std::to_string(v) + " ";
    return o + "] \"" + s.clipboard + "\"";
}

}  // namespace

TEST(EditCommands, ShortOfMemoryLeavesTableAndClipboardAsTheyWere) {
    const State before{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "7 8 9"};
    // The expected states follow from the selection 2 to 5, whose end is exclusive. Cut and clr
    // drop indexes 2, 3 and 4 and leave seven values; paste puts 7 8 9 in place of the same three,
    // so the length stays 10.
    const struct {
        const char *command;
        State after;
    } cases[] = {
        {"copy", {before.values, "2 3 4 "}},
        {"cut", {{0, 1, 5, 6, 7, 8, 9}, "2 3 4 "}},
        {"paste", {{0, 1, 7, 8, 9, 5, 6, 7, 8, 9}, "7 8 9"}},
        {"clr", {{0, 1, 5, 6, 7, 8, 9}, "7 8 9"}},
    };
    Box b("edit_short @size 10");
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    auto *v = reinterpret_cast<grafel *>(w->view);
    auto state = [&] { return State{b.values(), vorn::clipboard_text()}; };
    for (const auto &k : cases) {
        long refused = 0;
        bool finished = false;
        // Pass n makes the nth allocation of the command fail. The loop ends with the first pass
        // that asks for fewer than n, so a command needing six allocations finishes at n = 7; the
        // bound of 200 stops one that keeps on allocating.
        for (long n = 1; n < 200 && !finished; ++n) {
            // An earlier cut or clr may have left seven values, so size, values, clipboard and
            // selection are put back for every pass, before the failure is armed.
            ASSERT_EQ(tabledata_resize(b.store(), 10), VN_ERR_NONE);
            b.send("set 0 0 1 2 3 4 5 6 7 8 9");
            vorn::clipboard_set_text(before.clipboard);
            v->selstart = 2;
            v->selend = 5;
            long live = vorn::mem_live_blocks();
            Console console;
            long start = vorn::mem_allocation_count();
            vorn::mem_fail_nth(n);
            bool ran = run_command(w, k.command);
            vorn::mem_fail_nth(0);
            // Counted before the state is read and the later message is sent, so that their
            // allocations do not pass for the command's own.
            finished = vorn::mem_allocation_count() - start < n;
            State got = state();
            if (!ran) {
                // The enabler could not reach the clipboard: the command is not offered.
                EXPECT_FALSE(finished) << k.command;
                EXPECT_EQ(got, before) << k.command << " " << n << ": " << show(got);
            } else if (got == before && k.after != before) {
                // An unchanged state where a change was asked for is a refusal. It has to be
                // explained on the console and keep the start of the selection.
                ++refused;
                EXPECT_FALSE(console.lines.empty()) << k.command << " " << n << ": said nothing";
                EXPECT_EQ(v->selstart, 2) << k.command << " " << n;
            } else {
                // A command that got past the failed allocation also lands here, and then the
                // whole result is required, not a part of it.
                EXPECT_EQ(got, k.after) << k.command << " " << n << ": " << show(got);
            }
            // The refusal branch accepts an unchanged table with a message; this closes that way
            // out for the pass in which nothing failed.
            if (finished) {
                EXPECT_EQ(got, k.after) << k.command << ": nothing failed";
            }
            // What the view keeps to take the edit back is no leak; a change from elsewhere
            // drops it.
            b.send("set 0 0");
            EXPECT_EQ(vorn::mem_live_blocks(), live) << k.command << " " << n;
        }
        EXPECT_TRUE(finished) << k.command;
        // Without at least one refusal the injected failures would have tested nothing.
        EXPECT_GT(refused, 0) << k.command;
    }
}

namespace {

// A system clipboard whose transfers fail, as a large text between programs can.
bool failing_get(std::string &out, std::string &why) {
    // The text is filled in although the read fails, so a caller that ignored the return value
    // would carry "stale" further.
    out = "stale";
    why = "the transfer stopped";
    return false;
}
bool failing_set(const std::string &, std::string &why) {
    why = "the transfer stopped";
    return false;
}
const vorn::ClipboardStore kFailing{failing_get, failing_set};

}  // namespace

TEST(EditCommands, AFailedClipboardTransferIsSaidAndLeavesNothingStale) {
    Box b("edit_failing @size 6");
    b.send("set 0 0 1 2 3 4 5");
    dblclick(b);
    tablewindow *w = editor(b);
    ASSERT_NE(w, nullptr);
    auto *v = reinterpret_cast<grafel *>(w->view);
    v->selstart = 1;
    v->selend = 3;
    vorn::clipboard_set_text("7 8 9");
    // The failing store goes in after 7 8 9 was set, so that text sits in the ordinary clipboard
    // for the copy to clear.
    vorn::clipboard_use(&kFailing);
    {
        Console console;
        tablewindow_copy(w, nullptr);
        // The ordinary store is back before the text is read; through the failing one the check
        // could not see what is there, and would report an error of its own.
        vorn::clipboard_use(nullptr);
        EXPECT_EQ(vorn::clipboard_text(), "") << "the old text stays on the clipboard";
        EXPECT_EQ(console.lines, (std::vector<std::string>{
                                     "error clipboard: the clipboard could not take the text: the transfer stopped",
                                     "error tablewindow: copy: the clipboard could not take the text"}));
    }
    vorn::clipboard_use(&kFailing);
    {
        Console console;
        tablewindow_paste(w, nullptr);
        vorn::clipboard_use(nullptr);
        EXPECT_EQ(b.values(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
        // Still empty from the failed copy above: the failed paste has put nothing there either.
        EXPECT_EQ(vorn::clipboard_text(), "");
        EXPECT_EQ(console.lines,
                  (std::vector<std::string>{
                      "error clipboard: the clipboard's text could not be read: the transfer stopped",
                      "error tablewindow: paste: the clipboard's text could not be read; the table is unchanged"}));
    }
}
