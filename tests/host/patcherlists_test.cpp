// The patcher file reader's long lists: numbers of every length and sign, spaced any way, in
// files many of the reader's pieces long, so that pieces cut numbers, spaces and commas
// everywhere; each list must come back value for value, as integers while it holds only
// integers and as the parser's values once it holds a float.
#include "host/vn.h"
#include "vorn/patcher/patcherjson.h"
#include "vorn/runtime/runtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Written {
    std::string text;
    std::vector<int64_t> values;
};

// A list of n integers of 1 to 19 digits, either sign, with spaces, tabs and line ends of
// every run length around the commas; every 1000th is -0.
Written integers(size_t n, std::mt19937_64 &rng) {
    static const char *const kSpaces[] = {"", " ", "\n", "\t ", "\r\n  ", "                                   "};
    Written w;
    w.text = "[";
    for (size_t i = 0; i < n; ++i) {
        int64_t v = (int64_t)(rng() >> (1 + rng() % 63));
        if (rng() & 1) v = -v;
        std::string number = i % 1000 == 999 ? std::string("-0") : std::to_string(v);
        if (i % 1000 == 999) v = 0;
        w.values.push_back(v);
        w.text += kSpaces[rng() % 6] + number + kSpaces[rng() % 6] + (i + 1 < n ? "," : "]");
    }
    return w;
}

std::string write(const std::string &text) {
    std::string path = testing::TempDir() + "patcherlists.vpat";
    FILE *f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

TEST(PatcherLists, LongListsComeBackValueForValueWhereverPiecesCutThem) {
    std::mt19937_64 rng(38);
    Written plain = integers(40000, rng), mixed = integers(30000, rng);
    // A float two thirds in: the list is the parser's from then on, its integers still integers.
    size_t at = mixed.text.find(',', mixed.text.size() * 2 / 3);
    mixed.text.insert(at + 1, "2.5,");
    size_t before = std::count(mixed.text.begin(), mixed.text.begin() + (long)at + 1, ',');
    std::string path = write("{\"plain\": " + plain.text + ", \"mixed\": " + mixed.text +
                             ", \"short\": [1, 2, 3]}");
    vorn::json root;
    std::vector<std::vector<vn_atom>> lists;
    ASSERT_TRUE(vorn::patcher_json_read(path, "patcherlists.vpat", root, lists));
    ASSERT_TRUE(root["plain"].is_binary());
    const std::vector<vn_atom> &p = lists.at(root["plain"].get_binary().subtype());
    ASSERT_EQ(p.size(), plain.values.size());
    size_t wrong = 0;
    for (size_t i = 0; i < p.size(); ++i)
        wrong += p[i].a_type != VN_ATOM_INT || p[i].a_w.w_long != plain.values[i];
    EXPECT_EQ(wrong, 0u);

    ASSERT_TRUE(root["mixed"].is_binary());
    const std::vector<vn_atom> &m = lists.at(root["mixed"].get_binary().subtype());
    ASSERT_EQ(m.size(), mixed.values.size() + 1);
    wrong = 0;
    for (size_t i = 0, k = 0; i < m.size(); ++i) {
        if (i == before) {
            wrong += m[i].a_type != VN_ATOM_FLOAT || m[i].a_w.w_float != 2.5;
            continue;
        }
        wrong += m[i].a_type != VN_ATOM_INT || m[i].a_w.w_long != mixed.values[k++];
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(root["short"], vorn::json::parse("[1, 2, 3]"));
    std::remove(path.c_str());
}

}  // namespace
