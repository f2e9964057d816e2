// fixture.h: what the box and window tests share: a patcher of the test module's boxes, the
// console lines they print, and the host's counts of what is alive.
#pragma once

#include "tests/ui/uimodule.h"
#include "vorn/patcher/views.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

// Host objects and memory blocks alive: equal before and after a run that leaks nothing.
struct Alive {
    long objects, blocks;
    bool operator==(const Alive &) const = default;
};
Alive alive();
void PrintTo(const Alive &a, std::ostream *os);

struct Fixture : ::testing::Test {
    vorn::Patcher *p = nullptr;
    std::vector<std::string> lines;  // console lines, as the program prints them

    void SetUp() override;
    void TearDown() override;

    // Types the box into the current patcher; fails the test when it cannot be made.
    vorn::Box *make(const std::string &name, const std::string &text);
    static uibox *ui(vorn::Box *b) { return reinterpret_cast<uibox *>(b->inner); }
    // The attribute's atoms as the script prints them ("1. 2.").
    static std::string attr(vn_object *x, const char *name);
    bool printed(const std::string &line) const;
};

}  // namespace uitest
