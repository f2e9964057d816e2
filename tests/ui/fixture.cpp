// fixture.cpp: the box and window tests' patcher, console and counts.
#include "tests/ui/fixture.h"

#include <algorithm>
#include <ostream>

namespace uitest {

// Gives each test a current patcher and a console sink that collects formatted lines, and clears
// both away after it. make() parses box text into messages and builds a box from the first one;
// attr() goes the other way, from an attribute's atoms to text.
void Fixture::SetUp() {
    uitest_register();
    vorn::console_set_sink([this](const vorn::ConsoleLine &l) { lines.push_back(vorn::format_line(l)); });
    p = vorn::patcher_new();
    ASSERT_NE(p, nullptr);
    vorn::patcher_set_current(p);
}

void Fixture::TearDown() {
    vorn::mem_fail_nth(0);
    vorn::patcher_free_all();
    vorn::run_deferred();
    vorn::dialog_clear();
    // The sink holds this fixture's address, so it has to be replaced before the fixture is
    // destroyed; coming last, it still collects what the freeing above prints.
    vorn::console_set_sink({});
}

vorn::Box *Fixture::make(const std::string &name, const std::string &text) {
    std::vector<std::vector<vn_atom>> msgs;
    std::string error;
    EXPECT_TRUE(vorn::text_to_messages(text, msgs, &error)) << error;
    vorn::Box *b = msgs.empty() ? nullptr : vorn::box_new_text(p, name, msgs[0], &error);
    EXPECT_NE(b, nullptr) << text << ": " << error;
    return b;
}

std::string Fixture::attr(vn_object *x, const char *name) {
    long argc = 0;
    vn_atom *argv = nullptr;
    if (object_attr_getvalueof(x, gensym(name), &argc, &argv) != VN_ERR_NONE) return "(none)";
    std::string t = vorn::atoms_to_text(argc, argv);
    sysmem_freeptr(argv);
    return t;
}

bool Fixture::printed(const std::string &line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

Alive alive() {
    // Deferred calls run first, so that what they still release is not counted as alive.
    vorn::run_deferred();
    return {vorn::object_live_count(), vorn::mem_live_blocks()};
}

void PrintTo(const Alive &a, std::ostream *os) { *os << a.objects << " objects, " << a.blocks << " blocks"; }

}  // namespace uitest
