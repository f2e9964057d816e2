// Value messages, sent through the host's typed dispatch as a patcher would send them.
#include "tests/engine/fixture.h"

#include <limits>

using namespace enginetest;

namespace {

// The data of "attr_modified" is the attribute; it answers the attribute-name query.
vn_symbol *attr_name(void *data) {
    auto *attr = static_cast<vn_object *>(data);
    auto getname = reinterpret_cast<vn_symbol *(*)(vn_object *)>(
        object_getmethod(attr, module_symbols()->s_getname));
    return getname ? getname(attr) : nullptr;
}

// A table of 128 values with v[i] = i * 10, a watch on its value outlet.
struct Tab {
    Obj o;
    Watch w;
    explicit Tab(const char *text = "@size 128") : o(table(text, "t")), w(watch(o)) {
        for (int32_t i = 0; i < store(o)->size; ++i) store(o)->values[i] = i * 10;
    }
    std::vector<vn_int> run(const std::vector<std::string> &msgs) {
        for (auto &m : msgs) send(o, m);
        return w.ints();
    }
};

struct Case {
    std::vector<std::string> msgs;
    std::vector<vn_int> out;
};

TEST(IntAndRightInlet, TableOfCases) {
    const Case kCases[] = {
        {{"3"}, {30}},
        {{"500"}, {1270}},                            // clipped to the last index
        {{"-1"}, {0}},                                // clipped to 0
        {{"4294967299"}, {30}},                       // the low 32 bits
        {{"in1 7", "3", "3"}, {7}},                   // the first stores, the second reads
        {{"in1 7", "cancel", "3"}, {30}},
        {{"in1 7", "500", "127"}, {7}},               // a store goes to the clipped index
        {{"float 3.9"}, {30}},                        // truncated toward zero
        {{"float -0.9"}, {0}},
        {{"float 1e300"}, {0}},                       // saturates, low 32 bits of the largest
        {{"in1 8", "float 2.5", "2"}, {8}},
        {{"load", "4", "5", "6", "normal", "1"}, {5}},
        {{"load", "4", "in1 9", "7", "1"}, {10}},    // in1 ends load mode; 7 stores 9
        {{"load", "4", "in1 9", "7", "7"}, {9}},
        {{"in1 9", "load", "1", "normal", "2", "2"}, {9}},  // pending survives load mode
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.msgs));
        Tab t;
        EXPECT_EQ(t.run(c.msgs), c.out);
    }
}

TEST(IntAndRightInlet, RightInletIsColdAndLoadModeDropsPastTheEnd) {
    Tab t("@size 3");
    EXPECT_EQ(send(t.o, "9", 1), VN_ERR_NONE);  // through the proxy inlet
    EXPECT_TRUE(t.w.ints().empty());
    EXPECT_EQ(t.run({"1", "1"}), std::vector<vn_int>{9});
    t.run({"load", "1", "2", "3", "4", "5", "normal"});
    EXPECT_EQ(values(store(t.o)), (std::vector<int32_t>{1, 2, 3}));
    // Load mode notifies for every value, also the dropped ones.
    vorn::advance(1000);
    long before = redraws(t.o);
    t.run({"load", "3", "4", "5"});
    vorn::advance(100);
    EXPECT_EQ(redraws(t.o), before + 1);
}

TEST(Writes, ListSetClearConst) {
    struct WCase {
        const char *attrs;
        std::vector<std::string> msgs;
        std::vector<int32_t> expect;  // the table afterwards
    };
    const WCase kCases[] = {
        {"@size 4", {"list 0 10 200 20 7"}, {10, 1, 2, 20}},  // last pair clipped, 7 ignored
        {"@size 4", {"list -5 8 1"}, {8, 1, 2, 3}},
        {"@size 4", {"list 1 4294967296"}, {0, 0, 2, 3}},     // values: low 32 bits
        {"@size 4", {"in1 5", "load", "list 2 9", "1", "normal", "1"}, {1, 5, 9, 3}},  // list keeps both
        {"@size 12", {"set 10 1 2"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2}},
        {"@size 11", {"set 10 1 2"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1}},
        {"@size 4", {"set -3 7 8"}, {7, 8, 2, 3}},
        {"@size 4", {"set"}, {0, 1, 2, 3}},
        {"@size 4", {"load", "set 0 5", "1"}, {5, 1, 2, 3}},  // set ends load mode
        {"@size 4", {"clear"}, {0, 0, 0, 0}},
        {"@size 4", {"const -6"}, {-6, -6, -6, -6}},
        {"@size 4", {"load", "const 2", "3"}, {2, 2, 2, 2}},
    };
    for (const WCase &c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.msgs));
        Obj o = table(c.attrs, "t");
        for (int32_t i = 0; i < store(o)->size; ++i) store(o)->values[i] = i;
        for (auto &m : c.msgs) send(o, m);
        EXPECT_EQ(values(store(o)), c.expect);
    }
}

TEST(Writes, SetResizesGrowsAndShrinksAndTouchesSize) {
    struct RCase {
        int resizes;
        const char *msg;
        int32_t size;
        bool touched;
    };
    const RCase kCases[] = {
        {1, "set 10 1 2", 12, true},  {0, "set 10 1 2", 128, false},
        {1, "set 0 1 2 3", 3, true},  {1, "set 0 7", 2, true},  // at least 2
        {1, "set 126 1 2", 128, false},                           // already that size
        {1, "set -20 1 2", 128, true},                            // negative: touched only
        {1, "set 2147483647 1 2", 128, true},                     // beyond any table
    };
    for (const RCase &c : kCases) {
        SCOPED_TRACE(c.msg);
        Obj o = table("@size 128", "t");
        object_attr_setlong(o.p, gensym("setresizes"), c.resizes);
        // Observers of the owner hear of a touched size through "attr_modified".
        object_register(module_symbols()->s_nobox, symbol_unique(), o.p);
        Obj observer = table("", "observer");
        ASSERT_EQ(object_attach_byptr(observer.p, o.p), VN_ERR_NONE);
        vorn::advance(1000);
        long before = redraws(o);
        send(o, c.msg);
        bool touched = false;
        for (auto &n : *tt(observer)->notes)
            touched |= n.msg == module_symbols()->s_attr_modified && attr_name(n.data) == g_words.size;
        EXPECT_EQ(touched, c.touched);
        EXPECT_EQ(store(o)->size, c.size);
        if (c.size == 12) {
            EXPECT_EQ(store(o)->values[11], 2);
        }
        if (c.size == 3) {
            EXPECT_EQ(values(store(o)), (std::vector<int32_t>{1, 2, 3}));
        }
        vorn::advance(500);
        EXPECT_EQ(redraws(o), before + 1);
    }
}

TEST(Scans, LengthMinMaxSumInv) {
    struct SCase {
        std::vector<int32_t> table;
        std::vector<std::string> msgs;
        std::vector<vn_int> out;
    };
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    std::vector<int32_t> big(1000);
    for (int32_t i = 0; i < 1000; ++i) big[i] = (i * 7919) % 1000 - 500;
    big[777] = -9999;
    big[333] = 9999;
    std::vector<int32_t> rising(300);
    for (int32_t i = 0; i < 300; ++i) rising[i] = i * 2;
    const SCase kCases[] = {
        {{3, -4, 9, 0}, {"length", "min", "max", "sum"}, {4, -4, 9, 8}},
        {{kMax, 1}, {"sum"}, {kMin}},                        // wraps in 32 bits
        {{kMin, -1}, {"sum", "min", "max"}, {kMax, kMin, -1}},
        {big, {"min", "max", "length"}, {-9999, 9999, 1000}},  // past the first blocks
        {{0, 10, 20, 30}, {"inv 15", "inv 20", "inv 35", "inv -5", "inv 0"}, {1, 2, 3, 0, 0}},
        {{3, 5, 4, 9, 1}, {"inv 5", "inv 4", "inv 8"}, {1, 0, 2}},  // index of n; last walked
        {{3, 4, 2, 4, 9}, {"inv 4"}, {1}},                         // the first index of n
        {rising, {"inv 401", "inv 402", "inv 598", "inv 100000"}, {200, 201, 299, 299}},
        {{-2147483647, 4}, {"inv -2147483647", "inv -2147483648"}, {0, 0}},
        {{kMin, kMin, 0}, {"inv -2147483648", "inv -2147483647"}, {1, 0}},
    };
    for (const SCase &c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.msgs));
        Obj o = table("", "t");
        fill(o, c.table);
        Watch w = watch(o);
        for (auto &m : c.msgs) send(o, m);
        EXPECT_EQ(w.ints(), c.out);
    }
}

TEST(Cursor, WrapAndHold) {
    const Case kCases[] = {
        {{"next"}, {10}},                              // starts at 0, moves first
        {{"goto 5", "next", "next"}, {50, 60}},
        {{"goto 5", "prev", "prev"}, {50, 40}},
        {{"goto 127", "next", "next", "next"}, {1270, 0, 10}},  // wraps to 0
        {{"goto 0", "prev", "prev", "prev"}, {0, 1270, 1260}},  // wraps to the last
        {{"goto 999", "next"}, {1270}},                // clipped, then held
        {{"goto -9", "prev"}, {0}},
        {{"prev"}, {1270}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.msgs));
        Tab t;
        EXPECT_EQ(t.run(c.msgs), c.out);
    }
}

TEST(Cursor, ComesBackIntoAShrunkTable) {
    Tab t;
    t.run({"goto 100"});
    object_attr_setlong(t.o.p, g_words.size, 10);
    EXPECT_EQ(t.run({"next", "next"}), (std::vector<vn_int>{0, 10}));  // held 100 >= size: 0
    t.run({"goto 9"});
    object_attr_setlong(t.o.p, g_words.size, 4);
    EXPECT_EQ(t.run({"prev"}), std::vector<vn_int>{30});
}

TEST(Dump, RangesAndBadArguments) {
    struct DCase {
        const char *msg;
        std::vector<vn_int> out;
        bool error;
    };
    std::vector<vn_int> all;
    for (int i = 0; i < 128; ++i) all.push_back(i * 10);
    const DCase kCases[] = {
        {"dump 2 4", {20, 30, 40}, false},
        {"dump 4 2", {}, false},
        {"dump 0 128", {}, true},
        {"dump 125", {1250, 1260, 1270}, false},
        {"dump 128", {}, false},
        {"dump -3 1", {0, 10}, false},
        {"dump 500 2", {}, false},     // start clipped to 127, above the end
        {"dump 126 -1", {}, false},    // end taken as 0
        {"dump 0 -1", {0}, false},
        {"dump 3 3 99", {30}, false},  // further arguments ignored
        {"dump", all, false},
    };
    for (const DCase &c : kCases) {
        SCOPED_TRACE(c.msg);
        Tab t;
        Console con;
        send(t.o, c.msg);
        EXPECT_EQ(t.w.ints(), c.out);
        EXPECT_EQ(con.take(), c.error ? std::vector<std::string>{"error t: dump: bad arguments"}
                                      : std::vector<std::string>{});
    }
}

TEST(Dump, ReadsTheStoreAgainAfterEveryOutput) {
    // The third value out shrinks the table: the dump ends at its new end, and never reads
    // the array that the resize replaced.
    Tab t("@size 100");
    on_receive(t.w.cap, [&](const Received &r) {
        if (atom_getlong(&r.atoms[0]) == 20) object_attr_setlong(t.o.p, g_words.size, 4);
    });
    send(t.o, "dump");
    EXPECT_EQ(t.w.ints(), (std::vector<vn_int>{0, 10, 20, 30}));
}

TEST(Bits, SetbitsAndGetbits) {
    struct BCase {
        int32_t value;
        std::vector<std::string> msgs;
        std::vector<vn_int> out;
        int32_t after;  // the value at index 3 afterwards
    };
    const BCase kCases[] = {
        {0, {"setbits 3 7 4 5", "getbits 3 7 4"}, {5}, 0x50},
        {-1, {"getbits 3 31 1"}, {1}, -1},
        {-1, {"getbits 3 3 0"}, {0}, -1},
        {-1, {"getbits 3 31 32"}, {0}, -1},                // width 32: empty mask
        {static_cast<int32_t>(0x80000000u), {"getbits 3 31 4"}, {8}, static_cast<int32_t>(0x80000000u)},
        {-8, {"getbits 3 40 4"}, {15}, -8},                // shift 37: sign bits
        {-256, {"getbits 3 -1 4"}, {15}, -256},            // shift (-4) mod 64 = 60: sign bits
        {0x12345678, {"getbits 3 7 4"}, {7}, 0x12345678},
        {0, {"setbits 3 31 1 1"}, {}, static_cast<int32_t>(0x80000000u)},
        {0, {"setbits 3 31 20 -1"}, {}, static_cast<int32_t>(0xFFFFF000u)},  // 16-bit sign
        {0, {"setbits 3 15 16 65535"}, {}, 0xFFFF},
        {0x7F, {"setbits 3 7 0 5"}, {}, 0x7F},             // width 0: nothing written
        {0x7F, {"setbits 3 31 32 0"}, {}, 0x7F},           // width 32: nothing written
        {0, {"setbits 3 2 4 15"}, {}, static_cast<int32_t>(0x80000000u)},  // shift -1 mod 32 = 31
        {0, {"setbits 3 65540 65540 3"}, {}, 0x6},         // 16-bit high and width
        {0, {"setbits 128 7 4 5", "setbits -1 7 4 5"}, {}, 0},  // outside: ignored
        {-1, {"getbits 9999 31 1"}, {0}, -1},              // clipped read of index 127
    };
    for (const BCase &c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.msgs));
        Tab t;
        store(t.o)->values[3] = c.value;
        EXPECT_EQ(t.run(c.msgs), c.out);
        EXPECT_EQ(store(t.o)->values[3], c.after);
    }
}

TEST(Bits, ExtremeArgumentsAreDefined) {
    // Every width and shift, and host integers at their ends: UBSan watches the arithmetic.
    Tab t("@size 4");
    const char *ends[] = {"-9223372036854775808", "9223372036854775807", "-1", "0", "31",
                          "32", "33", "63", "64", "-32768", "32767", "65535"};
    for (const char *h : ends)
        for (const char *w : ends) {
            store(t.o)->values[1] = -5;
            send(t.o, std::string("setbits 1 ") + h + " " + w + " " + h);
            send(t.o, std::string("getbits 1 ") + h + " " + w);
        }
    std::vector<vn_int> got = t.w.ints();
    ASSERT_EQ(got.size(), 144u);
    for (vn_int v : got) EXPECT_GE(v, 0);  // a field is never negative
}

TEST(Send, FormsAndErrors) {
    Obj rcv = make_capture();
    gensym("send_rcv")->s_thing = rcv.p;
    struct SCase {
        std::vector<std::string> msgs;
        std::vector<std::string> sent;
        int32_t at3;
        const char *error;
    };
    const SCase kCases[] = {
        {{"send send_rcv length"}, {"128"}, 30, nullptr},
        {{"send send_rcv 3"}, {"30"}, 30, nullptr},
        {{"send send_rcv 999"}, {"1270"}, 30, nullptr},
        {{"send send_rcv 3 9"}, {}, 9, nullptr},          // stores, sends nothing
        {{"in1 4", "send send_rcv 3"}, {}, 4, nullptr},  // a pending value is stored
        {{"send send_rcv 3.5"}, {}, 30, nullptr},         // neither an integer nor length
        {{"send send_rcv foo"}, {}, 30, nullptr},
        {{"send nobody_bound 3 9"}, {}, 30, nullptr},     // no receiver: nothing at all
        {{"send"}, {}, 30, "error t: missing or incorrect arguments to send"},
        {{"send 3 4"}, {}, 30, "error t: missing or incorrect arguments to send"},
    };
    for (const SCase &c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.msgs));
        Tab t;
        Console con;
        received(rcv).clear();
        for (auto &m : c.msgs) send(t.o, m);
        std::vector<std::string> sent;
        for (auto &r : received(rcv)) sent.push_back(r.sel + " " + r.text());
        std::vector<std::string> expect;
        for (auto &s : c.sent) expect.push_back("int " + s);
        EXPECT_EQ(sent, expect);
        EXPECT_EQ(store(t.o)->values[3], c.at3);
        EXPECT_TRUE(t.w.ints().empty());  // send never outputs on the table's own outlet
        EXPECT_EQ(con.take(), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    }
    gensym("send_rcv")->s_thing = nullptr;
}

TEST(Send, WithAValueEndsLoadMode) {
    Obj rcv = make_capture();
    gensym("send_rcv2")->s_thing = rcv.p;
    Tab t;
    t.run({"load", "send send_rcv2 3 9"});
    EXPECT_EQ(ct(t.o)->loadmode, 0);
    EXPECT_EQ(t.run({"2"}), std::vector<vn_int>{20});
    gensym("send_rcv2")->s_thing = nullptr;
}

}  // namespace
