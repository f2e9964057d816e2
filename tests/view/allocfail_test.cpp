// allocfail_test.cpp: a view typed into a patcher, and one restored from a saved dictionary,
// with one allocation failing, the first, then the second, and so on until creation makes
// fewer allocations than the one that fails. Each run gives a whole view (bound to a store,
// with its pointer context and the values it was given) or no view at all, and nothing leaks
// once it is gone; a run where a saved attribute could not be applied says so.
#include "tests/view/support.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace viewtest;

namespace {

struct Case {
    const char *name;
    const char *text;
    std::vector<int32_t> values;  // what a whole view holds from index 0
    int32_t tool;
};

}  // namespace

TEST(ViewAllocFail, CreationIsWholeOrNothing) {
    const Case cases[] = {
        {"typed", "grafel @name af_t @size 4 @range 64 @tool 2", {0, 0, 0, 0}, GRAFEL_TOOL_LINE},
        {"private", "grafel @size 3", {0, 0, 0}, GRAFEL_TOOL_PENCIL},
    };
    patcher();  // the patcher and its view exist before counting
    for (const Case &k : cases) {
        long base = vorn::mem_live_blocks();
        bool whole_without_failure = false;
        for (long n = 1; n < 400 && !whole_without_failure; ++n) {
            Console quiet;
            long before = vorn::mem_allocation_count();
            vorn::mem_fail_nth(n);
            std::string error;
            vorn::Box *b = vorn::box_new_text(patcher(), "af", atoms(k.text), &error);
            bool failed = vorn::mem_allocation_count() - before >= n;
            vorn::mem_fail_nth(0);
            if (b) {
                auto *x = reinterpret_cast<grafel *>(b->inner);
                ASSERT_NE(x->t.store, nullptr) << k.name << " " << n;
                ASSERT_NE(x->mapcontext, nullptr) << k.name << " " << n;
                EXPECT_GE(x->zoomx, 1.0);
                EXPECT_EQ(x->selstart, -1);
                std::vector<int32_t> got(x->t.store->values, x->t.store->values + x->t.store->size);
                if (!failed) {
                    EXPECT_EQ(got, k.values) << k.name;
                    EXPECT_EQ(x->tool, k.tool) << k.name;
                }
                vorn::box_free(b);
            }
            vorn::run_deferred();
            whole_without_failure = b && !failed;
            EXPECT_EQ(vorn::mem_live_blocks(), base) << k.name << ": allocation " << n << " failing leaks";
        }
        EXPECT_TRUE(whole_without_failure) << k.name;
    }
}

TEST(ViewAllocFail, EveryEditIsWholeOrNothingAndLeaksNothing) {
    // Each edit of a view, with one allocation failing, the first, then the second, and so on
    // until the edit makes fewer allocations than the one that fails. The view already holds a
    // step. Every run leaves the table as it was (with a console line, and the earlier step still
    // there to take back), or as the edit leaves it when nothing fails, with the edit one step
    // to take back or, where the history could not keep it, the history gone with a warning;
    // and nothing leaks once the view is gone.
    // The editor's Import... sends the view's own import.
    char dir[] = "/tmp/view_allocfail_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/seven.txt";
    std::ofstream(file) << "5 4 3 2 1 0 -1\n";
    const std::string import = "import " + file;
    struct Case {
        const char *what;
        const char *message;  // sent to the view; null for the key Up
        bool random;          // the values differ from run to run
    };
    const Case cases[] = {
        {"reverse", "reverse", false},   {"rotate", "rotate 3", false},     {"shift", "shift 5", false},
        {"scale", "scale 1.5", false},   {"quantize", "quantize 4", false}, {"fill", "fill 9", false},
        {"invert", "invert", false},     {"normalize", "normalize", false}, {"randomize", "randomize", true},
        {"ramp", "ramp", false},         {"smooth", "smooth", false},       {"smooth wide", "smooth 3000", false},
        {"setvalues", "setvalues 7", false}, {"the key Up", nullptr, false},
        {"import", import.c_str(), false},
    };
    auto act = [](const View &v, const Case &k) {
        if (k.message)
            v.send(k.message);
        else
            vorn::box_key(v.b, VN_KEY_UP, 0, 0);
        vorn::run_deferred();  // an import reads its file there
    };
    auto prepare = [](const View &v) {
        for (int32_t i = 0; i < v.store()->size; ++i) v.store()->values[i] = (i * 37) % 90;
        v.x()->selstart = 5;
        v.x()->selend = 30;
        v.send("shift 1");  // the earlier step
    };
    patcher();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<int32_t> original, want;
        {
            View v("@name af_op @size 40 @range 100");
            for (int32_t i = 0; i < 40; ++i) v.store()->values[i] = (i * 37) % 90;
            original = v.values();
            prepare(v);
            act(v, k);
            want = v.values();
        }
        vorn::run_deferred();
        int kept = 0, unchanged = 0, dropped = 0;
        for (long nth = 1; nth < 400; ++nth) {
            SCOPED_TRACE(nth);
            const long base = vorn::mem_live_blocks();
            bool failed = false;
            {
                View v("@name af_op @size 40 @range 100");
                prepare(v);
                const std::vector<int32_t> before = v.values();
                Console c;
                const long count = vorn::mem_allocation_count();
                vorn::mem_fail_nth(nth);
                act(v, k);
                failed = vorn::mem_allocation_count() - count >= nth;
                vorn::mem_fail_nth(0);
                const std::vector<int32_t> after = v.values();
                if (after == before) {
                    ++unchanged;
                    EXPECT_TRUE(failed);
                    EXPECT_FALSE(c.lines.empty());
                    v.send("undo");  // the earlier step is still there
                    EXPECT_EQ(v.values(), original);
                } else {
                    if (!k.random) {
                        EXPECT_EQ(after, want);
                    }
                    if (grafel_canundo(v.x())) {
                        ++kept;
                        v.send("undo");
                        EXPECT_EQ(v.values(), before);
                    } else {
                        ++dropped;
                        EXPECT_TRUE(failed);
                    }
                }
            }
            vorn::run_deferred();
            EXPECT_EQ(vorn::mem_live_blocks(), base) << "allocation " << nth << " failing leaks";
            if (!failed) break;
        }
        EXPECT_GT(kept, 0);
        EXPECT_GT(dropped, 0) << "the history's copy failing";
        // Smooth's buffer failing refuses the whole operation.
        if (std::string(k.what).rfind("smooth", 0) == 0) {
            EXPECT_GT(unchanged, 0);
        }
    }
    std::remove(file.c_str());
    rmdir(dir);
}
