// Outlets and cords: order of outlets, depth-first delivery in order of connection, proxy
// inlets through cords, the feedback guard, and what freeing cuts.
#include "tests/host/support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A relay: "int" logs its id and the value, then sends value + 1 out of its outlet.
struct relay {
    vn_object ob;
    vn_outlet *out;
    long id;
    void *last;  // what its outlet_int answered
};
std::vector<std::string> g_trace;

void relay_int(vn_object *x, vn_int v) {
    auto *r = reinterpret_cast<relay *>(x);
    g_trace.push_back(std::to_string(r->id) + ":" + std::to_string(v));
    r->last = outlet_int(r->out, v + 1);
}
std::function<void(relay *)> g_in1_hook;  // run after in1 logs, when set
void relay_in1(vn_object *x, vn_int v) {
    g_trace.push_back(std::to_string(reinterpret_cast<relay *>(x)->id) + ".in1:" + std::to_string(v));
    if (g_in1_hook) g_in1_hook(reinterpret_cast<relay *>(x));
}

vn_class *relay_class() {
    static vn_class *c = [] {
        vn_class *k = vorn::class_make("relay", nullptr, nullptr, sizeof(relay));
        class_addmethod(k, reinterpret_cast<vn_method>(relay_int), "int", VN_ARG_LONG, VN_ARG_END);
        class_addmethod(k, reinterpret_cast<vn_method>(relay_in1), "in1", VN_ARG_LONG, VN_ARG_END);
        return k;
    }();
    return c;
}
relay *relay_new(long id) {
    auto *r = reinterpret_cast<relay *>(object_alloc(relay_class()));
    r->id = id;
    intin(&r->ob, 1);
    r->out = intout(&r->ob);
    return r;
}

class Outlets : public ::testing::Test {
  protected:
    void SetUp() override { g_trace.clear(); }
};

TEST_F(Outlets, NewOutletsLieToTheLeft) {
    probe *p = probe_new(probe_class_full());  // one outlet from probe_new
    vn_outlet *second = bangout(&p->ob);
    ASSERT_EQ(vorn::object_outlet_count(&p->ob), 2);
    relay *r = relay_new(1);
    ASSERT_EQ(vorn::connect(&p->ob, 0, &r->ob, 0), VN_ERR_NONE);
    outlet_int(second, 5);  // the last made is outlet 0
    EXPECT_EQ(g_trace, std::vector<std::string>{"1:5"});
    object_free(r);
    object_free(p);
}

TEST_F(Outlets, DeliveryIsDepthFirstInOrderOfConnection) {
    relay *a = relay_new(1), *b = relay_new(2), *c = relay_new(3), *d = relay_new(4);
    ASSERT_EQ(vorn::connect(&a->ob, 0, &b->ob, 0), VN_ERR_NONE);
    ASSERT_EQ(vorn::connect(&a->ob, 0, &d->ob, 1), VN_ERR_NONE);
    ASSERT_EQ(vorn::connect(&b->ob, 0, &c->ob, 0), VN_ERR_NONE);
    ASSERT_EQ(vorn::connect(&a->ob, 0, &c->ob, 0), VN_ERR_NONE);
    EXPECT_EQ(vorn::connect(&a->ob, 0, &b->ob, 0), VN_ERR_DUPLICATE);
    EXPECT_NE(vorn::connect(&a->ob, 1, &b->ob, 0), VN_ERR_NONE);  // no outlet 1
    EXPECT_NE(vorn::connect(&a->ob, 0, &b->ob, 5), VN_ERR_NONE);  // no inlet 5
    vorn::object_send(&a->ob, 0, gensym("int"), 1, std::vector<vn_atom>{A(10)}.data());
    EXPECT_EQ(g_trace, (std::vector<std::string>{"1:10", "2:11", "3:12", "4.in1:11", "3:11"}));
    EXPECT_EQ(a->last, a->out);
    auto cords = vorn::object_cords(&a->ob);
    ASSERT_EQ(cords.size(), 3u);
    EXPECT_EQ(cords[1].dst, &d->ob);
    EXPECT_EQ(cords[1].inlet, 1);
    // Freeing a box cuts the cords into it and out of it.
    object_free(b);
    g_trace.clear();
    vorn::object_send(&a->ob, 0, gensym("int"), 1, std::vector<vn_atom>{A(0)}.data());
    EXPECT_EQ(g_trace, (std::vector<std::string>{"1:0", "4.in1:1", "3:1"}));
    EXPECT_EQ(vorn::disconnect(&a->ob, 0, &c->ob, 0), VN_ERR_NONE);
    EXPECT_EQ(vorn::disconnect(&a->ob, 0, &c->ob, 0), VN_ERR_NOT_FOUND);
    EXPECT_EQ(vorn::object_cords(&a->ob).size(), 1u);
    object_free(a);
    object_free(c);
    object_free(d);
}

// A receiver that cuts its own cord, or frees itself, while it takes the output: the cords
// after it still get the value, each once.
TEST_F(Outlets, ReceiverCuttingOrFreeingItselfSkipsNoLaterCord) {
    relay *a = nullptr;
    bool freed = false;
    std::function<void(relay *)> hooks[] = {
        [&](relay *r) { vorn::disconnect(&a->ob, 0, &r->ob, 1); },
        [&](relay *r) { object_free(r), freed = true; },
        [&](relay *) {  // a cord already served
            vorn::disconnect(&a->ob, 0, vorn::object_cords(&a->ob)[0].dst, 0);
        },
    };
    for (auto &hook : hooks) {
        a = relay_new(1);
        relay *b = relay_new(2), *c = relay_new(3), *d = relay_new(4);
        vorn::connect(&a->ob, 0, &c->ob, 0);
        vorn::connect(&a->ob, 0, &b->ob, 1);
        vorn::connect(&a->ob, 0, &c->ob, 1);
        vorn::connect(&a->ob, 0, &d->ob, 1);
        relay *cut = b;
        freed = false;
        g_in1_hook = [&](relay *r) {
            if (r == cut) hook(r);
        };
        g_trace.clear();
        vorn::object_send(&a->ob, 0, gensym("int"), 1, std::vector<vn_atom>{A(0)}.data());
        g_in1_hook = nullptr;
        EXPECT_EQ(g_trace, (std::vector<std::string>{"1:0", "3:1", "2.in1:1", "3.in1:1", "4.in1:1"}));
        object_free(a);
        if (!freed) object_free(b);
        object_free(c);
        object_free(d);
    }
}

// An outlet of one cord remembers its receiver between outputs; each output must still reach
// whatever receives now.
struct catcher {
    vn_box b;  // a box, which may hand its first inlet on
    long id;
};
void catcher_int(vn_object *x, vn_int v) {
    g_trace.push_back("c" + std::to_string(reinterpret_cast<catcher *>(x)->id) + ":" + std::to_string(v));
}
void catcher_int_again(vn_object *x, vn_int v) {
    g_trace.push_back("c" + std::to_string(reinterpret_cast<catcher *>(x)->id) + "'" + ":" + std::to_string(v));
}

TEST_F(Outlets, OneCordOutputReachesWhateverReceivesNow) {
    vn_class *k = vorn::class_make("catcher", nullptr, nullptr, sizeof(catcher));
    class_addmethod(k, reinterpret_cast<vn_method>(catcher_int), "int", VN_ARG_LONG, VN_ARG_END);
    vorn::class_mark_box(k, 0);
    auto made = [&](long id) {
        auto *c = reinterpret_cast<catcher *>(object_alloc(k));
        c->b.b_firstin = &c->b.b_ob;
        c->id = id;
        return c;
    };
    probe *p = probe_new(probe_class_full());
    catcher *one = made(1), *two = made(2);
    relay *r = relay_new(3);
    auto out = [&](vn_int v) { EXPECT_EQ(outlet_int(p->out, v), p->out); };
    ASSERT_EQ(vorn::connect(&p->ob, 0, &one->b.b_ob, 0), VN_ERR_NONE);
    out(1), out(2);
    vorn::disconnect(&p->ob, 0, &one->b.b_ob, 0);
    vorn::connect(&p->ob, 0, &two->b.b_ob, 0);
    out(3);
    class_addmethod(k, reinterpret_cast<vn_method>(catcher_int_again), "int", VN_ARG_LONG, VN_ARG_END);
    out(4);
    two->b.b_firstin = &r->ob;  // the box hands its first inlet to the relay
    out(5);
    two->b.b_firstin = &two->b.b_ob;
    out(6);
    vorn::connect(&p->ob, 0, &one->b.b_ob, 0);  // two cords now
    out(7);
    object_free(two);  // cuts its cord: one is left
    out(8);
    object_free(one);  // none left
    out(9);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"c1:1", "c1:2", "c2:3", "c2':4", "3:5", "c2':6", "c2':7",
                                                 "c1':7", "c1':8"}));
    object_free(r);
    object_free(p);
}

TEST_F(Outlets, FeedbackLoopStopsWithOneStackOverflowError) {
    ConsoleCapture console;
    relay *a = relay_new(1);
    vorn::object_set_scriptname(&a->ob, "loop");
    ASSERT_EQ(vorn::connect(&a->ob, 0, &a->ob, 0), VN_ERR_NONE);
    vorn::object_send(&a->ob, 0, gensym("int"), 1, std::vector<vn_atom>{A(0)}.data());
    EXPECT_EQ(console.lines, std::vector<std::string>{"error loop: stack overflow"});
    EXPECT_EQ(a->last, nullptr);  // the outermost output failed too
    EXPECT_EQ(g_trace.size(), 513u);
    // The guard resets: a chain that fits works again, and a second loop reports again.
    object_free(a);
    relay *b = relay_new(2), *c = relay_new(3);
    vorn::connect(&b->ob, 0, &c->ob, 0);
    g_trace.clear();
    vorn::object_send(&b->ob, 0, gensym("int"), 1, std::vector<vn_atom>{A(0)}.data());
    EXPECT_EQ(b->last, b->out);
    EXPECT_EQ(g_trace.size(), 2u);
    vorn::connect(&c->ob, 0, &b->ob, 0);
    vorn::object_send(&b->ob, 0, gensym("int"), 1, std::vector<vn_atom>{A(0)}.data());
    EXPECT_EQ(console.lines.size(), 2u) << console.all();
    object_free(b);
    object_free(c);
}

// A loop that fans out at every level: once the chain overflows, no cord of any level
// delivers again until the outermost output returns, so the work stays one chain deep.
TEST_F(Outlets, FeedbackLoopWithFanOutEndsAtTheFirstOverflow) {
    ConsoleCapture console;
    relay *a = relay_new(1), *b = relay_new(2);
    vorn::object_set_scriptname(&a->ob, "a");
    vorn::connect(&a->ob, 0, &a->ob, 0);
    vorn::connect(&a->ob, 0, &b->ob, 0);
    vorn::connect(&b->ob, 0, &a->ob, 0);
    vorn::object_send(&a->ob, 0, gensym("int"), 1, std::vector<vn_atom>{A(0)}.data());
    EXPECT_EQ(console.lines, std::vector<std::string>{"error a: stack overflow"});
    ASSERT_EQ(g_trace.size(), 513u);  // a at each level, none of the cords after the first
    EXPECT_EQ(g_trace.back(), "1:512");
    EXPECT_EQ(a->last, nullptr);
    // Cut the loop: the patcher works again at once.
    vorn::disconnect(&a->ob, 0, &a->ob, 0);
    vorn::disconnect(&b->ob, 0, &a->ob, 0);
    g_trace.clear();
    vorn::object_send(&a->ob, 0, gensym("int"), 1, std::vector<vn_atom>{A(7)}.data());
    EXPECT_EQ(g_trace, (std::vector<std::string>{"1:7", "2:8"}));
    EXPECT_EQ(a->last, a->out);
    EXPECT_EQ(console.lines.size(), 1u) << console.all();
    object_free(a);
    object_free(b);
}

TEST_F(Outlets, NullOutletsAndBadCountsAnswerNull) {
    EXPECT_EQ(outlet_int(nullptr, 1), nullptr);
    EXPECT_EQ(outlet_bang(nullptr), nullptr);
    relay *a = relay_new(1);
    EXPECT_EQ(outlet_int(a->out, 1), a->out);  // no cords: nothing fails
    EXPECT_EQ(outlet_list(a->out, nullptr, -1, nullptr), nullptr);
    EXPECT_EQ(outlet_anything(a->out, gensym("x"), 2, nullptr), nullptr);
    object_free(a);
    // A live object that is no outlet, no larger than the object header: refused, and never
    // read past its header (twice, the second time known to be live).
    vn_object *bare = object_alloc(vorn::class_make("bare", nullptr, nullptr, sizeof(vn_object)));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(outlet_int(reinterpret_cast<vn_outlet *>(bare), 1), nullptr);
    object_free(bare);
}

TEST_F(Outlets, ListsAndMessagesReachInletZeroBySelector) {
    probe *p = probe_new(probe_class_full());
    relay *src = relay_new(1);
    vorn::connect(&src->ob, 0, &p->ob, 0);
    g_log.clear();
    vn_atom v[3] = {A(1), A(2.5), A("w")};
    EXPECT_NE(outlet_list(src->out, nullptr, 3, v), nullptr);
    EXPECT_NE(outlet_anything(src->out, gensym("g"), 1, v), nullptr);
    EXPECT_NE(outlet_float(src->out, 0.5), nullptr);
    EXPECT_NE(outlet_bang(src->out), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"g list 3 [1 2.5 w]", "g g 1 [1]", "float 0.5", "bang"}));
    object_free(src);
    object_free(p);
}

TEST(MessageBox, AtomsBecomeTheMessageAMessageBoxSends) {
    struct {
        std::vector<vn_atom> in;
        const char *sel;
        size_t nargs;
    } cases[] = {
        {{A(3)}, "int", 1}, {{A(3.5)}, "float", 1}, {{A(1), A(2)}, "list", 2},
        {{A("set"), A(1)}, "set", 1}, {{}, "bang", 0}, {{A(1), A("x")}, "list", 2},
    };
    for (auto &c : cases) {
        vn_symbol *sel;
        std::vector<vn_atom> args;
        vorn::message_from_atoms(c.in, &sel, args);
        EXPECT_STREQ(sel->s_name, c.sel);
        EXPECT_EQ(args.size(), c.nargs);
    }
}

}  // namespace
