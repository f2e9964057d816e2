// Clocks on virtual time and deferred calls.
#include "tests/host/support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Moves virtual time by hand with vorn::advance and checks, through the strings gathered in g_ev,
// which clock callbacks and deferred calls ran and in what order. An owner's clock logs its name
// and the time, while note logs a deferred call's symbol and atoms. Time runs on from test to
// test, so expected times are counted from t0, which SetUp takes after using up old work.
std::vector<std::string> g_ev;

// The object header comes first so that the clock callback can cast its vn_object back to an
// owner. The name is a bare pointer and must outlive the owner; the tests pass literals.
struct owner {
    vn_object ob;
    const char *name;
    vn_clock *clock;
};

vn_class *owner_class() {
    static vn_class *c = vorn::class_make("owner", nullptr, nullptr, sizeof(owner));
    return c;
}

owner *owner_new(const char *name) {
    auto *o = reinterpret_cast<owner *>(object_alloc(owner_class()));
    o->name = name;
    o->clock = clock_new(&o->ob, [](vn_object *x) {
        // The time is cut to a whole number, so a firing at t0 + 2.5 would not show its fraction.
        g_ev.push_back(std::string(reinterpret_cast<owner *>(x)->name) + "@" + std::to_string((long)vorn::now()));
    });
    return o;
}
// The clock is freed separately, since freeing the object does not free it.
void owner_free(owner *o) {
    object_free(o->clock);
    object_free(o);
}

// A call without atoms leaves a space after the symbol, which the expected strings include.
void note(vn_object *, vn_symbol *s, long argc, vn_atom *argv) {
    g_ev.push_back(std::string(s->s_name) + " " + vorn::atoms_to_text(argc, argv));
}

class Sched : public ::testing::Test {
  protected:
    void SetUp() override {
        // Deferred calls run first because they could arm clocks, which the advance then fires.
        // The log is cleared last, as both steps may write to it.
        vorn::run_deferred();
        vorn::advance(1e6);  // nothing left armed by an earlier test
        g_ev.clear();
        t0 = vorn::now();
    }
    double t0;
};

TEST_F(Sched, ClockFiresOnceAtItsTimeAndCanBeRearmed) {
    owner *a = owner_new("a");
    clock_delay(a->clock, 100);
    vorn::advance(99);
    EXPECT_TRUE(g_ev.empty());
    vorn::advance(1);
    // The clock fired at 100 and is not periodic, so 500 more add nothing.
    vorn::advance(500);
    ASSERT_EQ(g_ev.size(), 1u);
    EXPECT_EQ(g_ev[0], "a@" + std::to_string((long)t0 + 100));
    // Re-arming a set clock moves it; unset cancels.
    g_ev.clear();
    clock_delay(a->clock, 50);
    // Replaces the delay of 50: nothing fires at 100, and one call comes at 200.
    clock_delay(a->clock, 200);
    vorn::advance(100);
    EXPECT_TRUE(g_ev.empty());
    vorn::advance(100);
    EXPECT_EQ(g_ev.size(), 1u);
    clock_delay(a->clock, 10);
    clock_unset(a->clock);
    vorn::advance(50);
    EXPECT_EQ(g_ev.size(), 1u);
    // The advances add up: 99 + 1 + 500 + 100 + 100 + 50 = 850.
    EXPECT_DOUBLE_EQ(vorn::now(), t0 + 850);  // time lands on the target
    owner_free(a);
}

TEST_F(Sched, FractionalDelaysAndUnsettingAClockNotSet) {
    owner *a = owner_new("a"), *b = owner_new("b");
    clock_unset(a->clock);  // not set: stays so
    clock_fdelay(a->clock, 2.5);
    clock_fdelay(b->clock, std::nan(""));  // counts as 0
    vorn::advance(2);
    EXPECT_EQ(g_ev, (std::vector<std::string>{"b@" + std::to_string((long)t0)}));
    // 2 + 0.5 reaches a's time exactly, and a clock due on the target itself still fires.
    vorn::advance(0.5);
    EXPECT_EQ(g_ev.size(), 2u);
    EXPECT_DOUBLE_EQ(vorn::now(), t0 + 2.5);
    owner_free(a);
    owner_free(b);
}

TEST_F(Sched, ClocksFireInTimeOrderThenOrderOfArming) {
    owner *a = owner_new("a"), *b = owner_new("b"), *c = owner_new("c");
    clock_delay(a->clock, 30);
    clock_delay(b->clock, 10);
    clock_delay(c->clock, 30);
    // Replaces a's earlier 30, so a now fires at t0, ahead of b at 10 and c at 30.
    clock_delay(a->clock, -5);  // a negative delay counts as 0
    vorn::advance(40);
    long t = (long)t0;
    EXPECT_EQ(g_ev, (std::vector<std::string>{"a@" + std::to_string(t), "b@" + std::to_string(t + 10),
                                              "c@" + std::to_string(t + 30)}));
    owner_free(a);
    owner_free(b);
    owner_free(c);
}

TEST_F(Sched, DeferRunsAfterTheCurrentCallInOrder) {
    vn_atom v[2] = {A(1), A("x")};
    defer(nullptr, note, gensym("first"), 2, v);
    v[0] = A(99);  // the atoms were copied
    defer_low(nullptr, [](vn_object *, vn_symbol *, long, vn_atom *) {
        g_ev.push_back("second");
        // Deferred while run_deferred is already working through the queue; the same call must
        // still run it, leaving nothing pending.
        defer(nullptr, note, gensym("queued-while-running"), 0, nullptr);
    }, gensym("s"), 0, nullptr);
    EXPECT_TRUE(g_ev.empty());
    EXPECT_TRUE(vorn::has_pending());
    vorn::run_deferred();
    EXPECT_EQ(g_ev, (std::vector<std::string>{"first 1 x", "second", "queued-while-running "}));
    EXPECT_FALSE(vorn::has_pending());
}

TEST_F(Sched, DeferredCallsRunAfterEachClockCall) {
    owner *a = owner_new("a"), *b = owner_new("b");
    static owner *s_b;
    s_b = b;
    // a's clock defers a note; it must run before b's clock, due later.
    object_free(a->clock);
    a->clock = clock_new(&a->ob, [](vn_object *x) {
        g_ev.push_back("a");
        defer(x, note, gensym("deferred-by-a"), 0, nullptr);
    });
    clock_delay(a->clock, 10);
    // Both clocks are due at the same time, so the deferred note has to run between two callbacks
    // of a single advance.
    clock_delay(s_b->clock, 10);
    vorn::advance(10);
    ASSERT_EQ(g_ev.size(), 3u);
    EXPECT_EQ(g_ev[0], "a");
    EXPECT_EQ(g_ev[1], "deferred-by-a ");
    owner_free(a);
    owner_free(b);
}

TEST_F(Sched, FreedObjectsLoseTheirDeferredCallsAndClocks) {
    owner *a = owner_new("a");
    // Saved now, because a->clock cannot be read once a is freed.
    vn_clock *kept = a->clock;
    defer(&a->ob, note, gensym("lost"), 0, nullptr);
    clock_delay(kept, 5);
    object_free(a);  // its clock stays the caller's to free, but no longer fires
    vorn::advance(10);
    EXPECT_TRUE(g_ev.empty());
    object_free(kept);
}

TEST_F(Sched, EventContextNests) {
    EXPECT_EQ(eventcontext_get(), nullptr);
    {
        vorn::EventContextScope outer(VN_EVENT_KIND_PATCHER, 1);
        vorn::EventContextScope inner(VN_EVENT_KIND_PATCHER, VN_EVENT_CODE_RESTORE_ATTRS);
        vn_eventcontext *e = eventcontext_get();
        ASSERT_NE(e, nullptr);
        // The innermost scope is the current one, and next leads outwards to code 1 and then to
        // null.
        EXPECT_EQ(e->code, VN_EVENT_CODE_RESTORE_ATTRS);
        ASSERT_NE(e->next, nullptr);
        EXPECT_EQ(e->next->code, 1);
        EXPECT_EQ(e->next->next, nullptr);
    }
    EXPECT_EQ(eventcontext_get(), nullptr);
}

}  // namespace
