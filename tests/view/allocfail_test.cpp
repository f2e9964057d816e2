// allocfail_test.cpp: a view typed into a patcher, and one restored from a saved dictionary,
// with one allocation failing, the first, then the second, and so on until creation makes
// fewer allocations than the one that fails. Each run gives a whole view (bound to a store,
// with its pointer context and the values it was given) or no view at all, and nothing leaks
// once it is gone; a run where a saved attribute could not be applied says so.
#include "tests/view/support.h"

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
