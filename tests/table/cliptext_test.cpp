// cliptext_test.cpp: the editor's clipboard text on its own: what copy writes for a run of a
// table, what paste reads from any text, the two round trip, and memory running out at every
// step of either.
#include "tests/table/support.h"

#include "table/cliptext.h"

#include <climits>
#include <random>

using namespace tabletest;

namespace {

std::string format(const std::vector<int32_t> &v, int32_t start, int32_t end) {
    long length = -1;
    vn_handle h = cliptext_format(v.data(), int32_t(v.size()), start, end, &length);
    EXPECT_NE(h, nullptr);
    if (!h) return "<null>";
    EXPECT_GE(sysmem_handlesize(h), length);
    std::string s(*h, size_t(length));
    sysmem_freehandle(h);
    return s;
}

std::vector<int32_t> parse(const std::string &text) {
    long count = -1;
    vn_handle h = cliptext_parse(text.data(), long(text.size()), &count);
    EXPECT_NE(h, nullptr);
    if (!h) return {};
    std::vector<int32_t> v(reinterpret_cast<int32_t *>(*h), reinterpret_cast<int32_t *>(*h) + count);
    sysmem_freehandle(h);
    return v;
}

std::vector<int32_t> rising(int32_t n, int32_t from = 0) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) v[size_t(i)] = from + i;
    return v;
}

}  // namespace

TEST(ClipText, CopyWritesEachValueWithItsSeparator) {
    std::vector<int32_t> tens(12, 0);
    tens[8] = 80, tens[9] = 90, tens[10] = 100, tens[11] = 110;
    std::vector<int32_t> wide = {INT32_MIN, INT32_MAX, -1, 0};
    const struct {
        const std::vector<int32_t> values;
        int32_t start, end;
        std::string text;
    } cases[] = {
        {tens, 8, 12, "80 90\n100 110 "},  // the line breaks after index 9, not the second value
        {{5, 6}, 0, 1, "5 "},
        {rising(25), 0, 25,
         "0 1 2 3 4 5 6 7 8 9\n10 11 12 13 14 15 16 17 18 19\n20 21 22 23 24 "},
        {wide, 0, 4, "-2147483648 2147483647 -1 0 "},
        {rising(10), 8, 40, "8 9\n"},   // indexes past the end are not written
        {rising(10), 12, 40, ""},       // a selection left beyond the end of a shrunk table
        {rising(4), -3, 2, "0 1 "},
    };
    for (const auto &k : cases)
        EXPECT_EQ(format(k.values, k.start, k.end), k.text) << k.start << " to " << k.end;
}

TEST(ClipText, PasteReadsTheNumberAtTheStartOfEachWord) {
    const std::string piece79 = "5" + std::string(78, 'x');
    const struct {
        std::string text;
        std::vector<int32_t> values;
    } cases[] = {
        {"7 8 9", {7, 8, 9}},
        {"80 90\n100 110 ", {80, 90, 100, 110}},
        {" \t1\r\n2\v3\f4  ", {1, 2, 3, 4}},
        {"abc x1", {}},
        {"12abc 3.9 -3 +4", {12, 3, -3, 4}},
        {"- + -x 0x10 -0", {0, 0}},
        {"", {}},
        // A word of 100 characters is read as 79 and then 21.
        {piece79 + "12" + std::string(19, 'y'), {5, 12}},
        {std::string(79, 'z') + "6", {6}},
        // Beyond 32 bits a value stays at the nearer end of the range.
        {"2147483647 2147483648 -2147483648 -2147483649", {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}},
        {"99999999999999999999999 -99999999999999999999999", {INT32_MAX, INT32_MIN}},
        {std::string("1\0 2", 4), {1, 2}},  // a zero byte is no white space
    };
    for (const auto &k : cases) EXPECT_EQ(parse(k.text), k.values) << "\"" << k.text << "\"";
}

TEST(ClipText, CopiedTextReadsBackAsTheSameValues) {
    std::mt19937 g(11);
    for (int32_t n : {1, 2, 9, 10, 11, 99, 100, 101, 1000, 5000}) {
        std::vector<int32_t> v(static_cast<size_t>(n));
        for (auto &x : v) x = int32_t(g());
        for (int32_t start : {0, n / 3, n - 1}) {
            std::vector<int32_t> want(v.begin() + start, v.end());
            EXPECT_EQ(parse(format(v, start, n)), want) << n << " from " << start;
        }
    }
}

// Memory running out at any step: nothing is made and nothing leaks.
TEST(ClipText, ShortOfMemoryGivesNothingAndLeaksNothing) {
    std::vector<int32_t> v = rising(3000, -1500);
    std::string text = format(v, 0, 3000);
    for (int which = 0; which < 2; ++which) {
        long before = vorn::mem_live_blocks();
        bool finished = false;
        long refused = 0;
        for (long n = 1; n < 200 && !finished; ++n) {
            long length = 0, count = 0;
            long start = vorn::mem_allocation_count();
            vorn::mem_fail_nth(n);
            vn_handle h = which == 0 ? cliptext_format(v.data(), 3000, 0, 3000, &length)
                                     : cliptext_parse(text.data(), long(text.size()), &count);
            vorn::mem_fail_nth(0);
            finished = vorn::mem_allocation_count() - start < n;
            // Whatever is made is whole: a failed shrink to the exact length keeps the text.
            if (finished) {
                ASSERT_NE(h, nullptr) << "nothing failed, yet nothing was made";
            }
            if (h) {
                if (which == 0) {
                    EXPECT_EQ(std::string(*h, size_t(length)), text) << n;
                } else {
                    EXPECT_EQ(count, 3000) << n;
                }
            }
            refused += h == nullptr;
            sysmem_freehandle(h);
            EXPECT_EQ(vorn::mem_live_blocks(), before) << (which ? "parse" : "format") << " " << n;
        }
        EXPECT_TRUE(finished);
        EXPECT_GT(refused, 5) << "the buffer grows a few times, and each growth can fail";
    }
}
