// Boxes by name: each name finds the box it was last given to, through names of any length,
// removals and growth.
#include "vorn/patcher/namemap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(NameMap, EachNameFindsItsBoxThroughRemovalsAndGrowth) {
    vorn::NameMap names;
    std::map<std::string, vorn::Box *> want;  // what the names must answer
    auto box = [](long i) { return reinterpret_cast<vorn::Box *>(static_cast<uintptr_t>(16 * (i + 1))); };
    auto check = [&] {
        ASSERT_EQ(names.size(), want.size());
        for (auto &[n, b] : want) ASSERT_EQ(names.find(n), b) << n;
    };
    EXPECT_EQ(names.find("nobody"), nullptr);
    names.erase("nobody");  // nothing to take away
    for (long wave = 0; wave < 5; ++wave) {
        for (long i = 0; i < 4000; ++i) {
            // Short names, names longer than a slot holds, and names that differ only at the end.
            std::string n = (i % 3 ? "b" : "a rather long name of box number ") + std::to_string(i);
            names.set(n, box(i + wave));
            want[n] = box(i + wave);
        }
        for (long i = wave; i < 4000; i += 2) {
            std::string n = (i % 3 ? "b" : "a rather long name of box number ") + std::to_string(i);
            names.erase(n);
            want.erase(n);
        }
        check();
        for (long i = 4000; i < 4100; ++i) EXPECT_EQ(names.find("b" + std::to_string(i)), nullptr);
    }
    // Room made over the marks of removed names, and smaller than the map already is: every
    // name still answers, and new ones go in beside them.
    names.reserve(20000);
    names.reserve(10);
    check();
    for (long i = 4000; i < 4100; ++i) {
        std::string n = "b" + std::to_string(i);
        EXPECT_TRUE(names.add(n, box(i)));
        EXPECT_FALSE(names.add(n, box(i + 1)));
        want[n] = box(i);
    }
    check();
    names.set("", box(7));  // the empty name is a name like any other here
    EXPECT_EQ(names.find(""), box(7));
}

}  // namespace
