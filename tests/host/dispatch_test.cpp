// Messages by selector: conversion of atoms per argument form, the int/float/list fallbacks,
// the unknown-selector error, proxy inlets.
#include "tests/host/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One message to send and what must come of it. Rows with a null expect go through the refusal
// checks, the others through the log line and a silent console.
struct Case {
    const char *sel;
    std::vector<vn_atom> args;
    const char *expect;  // the handler's log line; null when refused
};

class Dispatch : public ::testing::Test {
  protected:
    void SetUp() override {
        g_log.clear();
        p = probe_new(probe_class_full());
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use p without
        // checking it.
        ASSERT_NE(p, nullptr);
    }
    // Runs also when an ASSERT ends a test body early, so the probe is freed on that path too.
    void TearDown() override { object_free(p); }
    // Clears the log first, so the answer comes from this message alone; an empty string means no
    // handler logged. Only the last line is returned and the error code is dropped, so a test that
    // needs the code calls object_method_typed itself.
    std::string send(const char *sel, std::vector<vn_atom> args) {
        g_log.clear();
        object_method_typed(&p->ob, gensym(sel), (long)args.size(), args.data(), nullptr);
        return g_log.empty() ? "" : g_log.back();
    }
    probe *p;
};

TEST_F(Dispatch, ConvertsAtomsToEachForm) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Missing arguments are filled and surplus ones dropped: "l4" with -1.5 and 2 logs -1 2 0 0,
    // while "l2" with 1, 2.5 and 9 logs 1 2. In the "g" rows the first g is the handler's own mark
    // and the second is the selector it was handed.
    const Case cases[] = {
        {"bang", {}, "bang"},
        {"bang", {A(1), A("x")}, "bang"},  // extra atoms are ignored
        {"int", {A(7)}, "int 7"},
        {"int", {A(2.9)}, "int 2"},         // toward zero
        {"int", {A(-2.9)}, "int -2"},
        {"int", {A(inf)}, "int 9223372036854775807"},  // saturates
        {"int", {A(-inf)}, "int -9223372036854775808"},
        {"int", {A(1e300)}, "int 9223372036854775807"},
        {"int", {A(nan)}, "int 0"},
        {"int", {}, "int 0"},               // a missing integer is 0
        {"l1", {}, "l1 0"},
        {"l2", {A(1)}, "l2 1 0"},
        {"l2", {A(1), A(2.5), A(9)}, "l2 1 2"},
        {"l4", {A(1), A(2), A(3), A(4)}, "l4 1 2 3 4"},
        {"l4", {A(-1.5), A(2)}, "l4 -1 2 0 0"},
        {"float", {A(3)}, "float 3"},       // widened
        {"f", {A(0.25)}, "f 0.25"},
        {"f", {}, "f 0"},
        {"s", {A("abc")}, "s [abc]"},
        {"s", {}, "s []"},
        {"ds", {}, "ds []"},
        {"g", {A(1), A(2.5), A("z")}, "g g 3 [1 2.5 z]"},
        {"g", {}, "g g 0 []"},
        {"int", {A("x")}, nullptr},         // a symbol where a number is wanted
        {"l2", {A(1), A("x")}, nullptr},
        {"f", {A("x")}, nullptr},
        {"s", {A(3)}, nullptr},
    };
    for (const Case &c : cases) {
        // A new capture for each row, so the line counts below concern this message alone.
        ConsoleCapture console;
        std::string got = send(c.sel, c.args);
        // Many rows share a selector, so a failure is labelled with the atoms as well.
        std::string what = std::string(c.sel) + " " + vorn::atoms_to_text((long)c.args.size(), c.args.data());
        if (c.expect) {
            EXPECT_EQ(got, c.expect) << what;
            EXPECT_TRUE(console.lines.empty()) << what << "\n" << console.all();
        } else {
            EXPECT_EQ(got, "") << what;
            // Fatal, because lines[0] is read next; a refusal must give exactly one line.
            ASSERT_EQ(console.lines.size(), 1u) << what;
            // rfind from position 0 can match only at the start, which makes this a prefix test.
            // The wording after the prefix is left open.
            EXPECT_EQ(console.lines[0].rfind("error probe: ", 0), 0u) << console.lines[0];
        }
    }
}

TEST_F(Dispatch, UnknownSelectorIsAnErrorAgainstTheObject) {
    ConsoleCapture console;
    vn_atom a = A(1);
    EXPECT_EQ(object_method_typed(&p->ob, gensym("nosuch"), 1, &a, nullptr), VN_ERR_NOT_FOUND);
    EXPECT_EQ(console.lines, std::vector<std::string>{"error probe: doesn't understand \"nosuch\""});
    // A method of the object's own type is not reachable by a message.
    console.lines.clear();
    // The refusal comes from the lookup by message, before any arguments matter: none are passed.
    EXPECT_EQ(object_method_typed(&p->ob, gensym("c"), 0, nullptr, nullptr), VN_ERR_NOT_FOUND);
    EXPECT_EQ(console.lines, std::vector<std::string>{"error probe: doesn't understand \"c\""});
    // ... but code can fetch it and call it through its own type.
    auto c = reinterpret_cast<long (*)(vn_object *, long)>(object_getmethod(&p->ob, gensym("c")));
    // Fatal, since the pointer is called next. The cast above must match the method's real
    // signature, as nothing converts arguments on this path.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c(&p->ob, 21), 42);
}

TEST_F(Dispatch, ListOrAnythingIsNoFallbackForOtherSelectors) {
    ConsoleCapture console;
    EXPECT_EQ(send("other", {A(1), A(2)}), "");
    EXPECT_TRUE(console.has("error probe: doesn't understand \"other\"")) << console.all();
    // The same handler that logs "g" takes "list", and shows which selector it was called with.
    EXPECT_EQ(send("list", {A(1), A(2)}), "g list 2 [1 2]");
}

TEST(DispatchFallback, CatchallTakesOnlyWhatTheClassHasNoMethodFor) {
    ConsoleCapture console;
    vn_class *c = vorn::class_make("passer", nullptr, nullptr, sizeof(probe));
    // The unary plus turns the captureless lambda into a plain function pointer; reinterpret_cast
    // can't take the closure itself.
    class_addmethod(c, reinterpret_cast<vn_method>(+[](vn_object *, vn_int) { g_log.push_back("own int"); }), "int",
                    VN_ARG_LONG, VN_ARG_END);
    // Receives the selector along with the atoms, since one function stands in for many messages.
    vorn::class_set_catchall(c, reinterpret_cast<vn_method>(+[](vn_object *, vn_symbol *s, long argc, vn_atom *argv) {
        g_log.push_back(std::string(s->s_name) + " " + vorn::atoms_to_text(argc, argv));
    }));
    vn_object *x = object_alloc(c);
    g_log.clear();
    vn_atom v[2] = {A(1), A("b")};
    EXPECT_EQ(object_method_typed(x, gensym("foo"), 2, v, nullptr), VN_ERR_NONE);
    // "int" has its own method, so the catchall must stay out of it. The count of 1 passes only
    // the first atom, leaving the symbol "b" out.
    EXPECT_EQ(object_method_typed(x, gensym("int"), 1, v, nullptr), VN_ERR_NONE);
    EXPECT_EQ(g_log, (std::vector<std::string>{"foo 1 b", "own int"}));
    EXPECT_TRUE(console.lines.empty()) << console.all();
    object_free(x);
}

TEST(DispatchFallback, IntFloatAndOneNumberListsAreConverted) {
    ConsoleCapture console;
    probe *f = probe_new(probe_class_floatonly());
    probe *i = probe_new(probe_class_intonly());
    // Each row sends one atom under a selector its class lacks. The value is converted as well as
    // the selector: 2.75 sent as "float" reaches the int method as 2, and -3.5 in a list as -3.
    struct {
        probe *to;
        const char *sel;
        vn_atom arg;
        const char *expect;
    } cases[] = {
        {f, "int", A(4), "float 4"},
        {f, "list", A(5), "float 5"},
        {i, "float", A(2.75), "int 2"},
        {i, "list", A(-3.5), "int -3"},
        {i, "list", A(8), "int 8"},
    };
    for (auto &c : cases) {
        g_log.clear();
        EXPECT_EQ(object_method_typed(&c.to->ob, gensym(c.sel), 1, &c.arg, nullptr), VN_ERR_NONE);
        // One line exactly: the fallback must run the handler once, and g_log[0] needs it to
        // exist.
        ASSERT_EQ(g_log.size(), 1u) << c.sel;
        EXPECT_EQ(g_log[0], c.expect);
    }
    // A list of two numbers is not one number.
    vn_atom two[2] = {A(1), A(2)};
    EXPECT_EQ(object_method_typed(&i->ob, gensym("list"), 2, two, nullptr), VN_ERR_NOT_FOUND);
    EXPECT_TRUE(console.has("error intprobe: doesn't understand \"list\"")) << console.all();
    object_free(f);
    object_free(i);
}

TEST(DispatchInlets, ProxyInletDeliversInN) {
    ConsoleCapture console;
    probe *f = probe_new(probe_class_floatonly());
    ASSERT_NE(intin(&f->ob, 1), nullptr);
    EXPECT_EQ(intin(&f->ob, 0), nullptr);
    EXPECT_EQ(intin(&f->ob, 10), nullptr);
    // The proxy made for inlet 1 plus inlet 0, which needs none; the two refused calls added
    // nothing.
    EXPECT_EQ(vorn::object_inlet_count(&f->ob), 2);
    g_log.clear();
    vn_atom v = A(6.9);
    // Inlet 1 turns "float" 6.9 into a call logged as "in1 6", cut toward zero. Inlet 0 below
    // keeps to the ordinary fallback, so "int" 3 arrives as "float 3".
    EXPECT_EQ(vorn::object_send(&f->ob, 1, gensym("float"), 1, &v), VN_ERR_NONE);
    v = A(3);
    EXPECT_EQ(vorn::object_send(&f->ob, 0, gensym("int"), 1, &v), VN_ERR_NONE);
    EXPECT_EQ(g_log, (std::vector<std::string>{"in1 6", "float 3"}));
    EXPECT_NE(vorn::object_send(&f->ob, 2, gensym("int"), 1, &v), VN_ERR_NONE);  // no inlet 2
    // Counted over the whole test, so just one of the three refused calls writes to the console.
    EXPECT_EQ(console.lines.size(), 1u) << console.all();
    object_free(f);
}

TEST(DispatchErrors, NullAndUnsupportedFormsAreRefused) {
    ConsoleCapture console;
    EXPECT_EQ(object_method_typed(nullptr, gensym("int"), 0, nullptr, nullptr), VN_ERR_INVALID_PTR);
    vn_class *c = probe_class_intonly();
    auto fn = reinterpret_cast<vn_method>(+[](vn_object *, double, double) {});
    EXPECT_EQ(class_addmethod(c, fn, "ff", VN_ARG_FLOAT, VN_ARG_FLOAT, VN_ARG_END), VN_ERR_BAD_ARG);
    // A refused form leaves no entry behind under its selector.
    EXPECT_FALSE(vorn::class_has_method(c, gensym("ff")));
    EXPECT_EQ(console.lines.size(), 1u) << console.all();
}

TEST(DispatchNames, ConsoleNamesTheObjectByScriptNameThenBoxThenClass) {
    ConsoleCapture console;
    probe *box = probe_new(probe_class_intonly());
    probe *inner = probe_new(probe_class_intonly());
    // Ties inner to its box under "#B". With neither named, the first error falls back to the
    // class name; naming the box changes the second to b1, and inner's own name then wins over the
    // box's.
    vorn::object_obex_store(&inner->ob, gensym("#B"), &box->ob);
    object_error(&inner->ob, "x");
    vorn::object_set_scriptname(&box->ob, "b1");
    object_error(&inner->ob, "y");
    vorn::object_set_scriptname(&inner->ob, "mine");
    object_warn(&inner->ob, "z");
    // These two take no object, so their lines carry no name.
    post("p %d", 1);
    console_error("q");
    EXPECT_EQ(console.lines, (std::vector<std::string>{"error intprobe: x", "error b1: y", "warn mine: z",
                                                       "post: p 1", "error: q"}));
    // inner goes first, so its "#B" entry never points at a freed box.
    object_free(inner);
    object_free(box);
}

}  // namespace
