// The host allocator: sizes known, resizes keep data, and the Nth allocation fails on request
// everywhere the host allocates for a caller.
#include "tests/host/support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

TEST(Memory, BlocksKnowTheirSizeAndResizesKeepTheBytes) {
    long live = vorn::mem_live_blocks();
    char *p = sysmem_newptr(10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 10);
    std::memcpy(p, "abcdefghij", 10);
    p = sysmem_resizeptrclear(p, 20);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 20);
    EXPECT_EQ(std::memcmp(p, "abcdefghij", 10), 0);
    for (int i = 10; i < 20; ++i) EXPECT_EQ(p[i], 0) << i;
    p = sysmem_resizeptr(p, 4);
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    EXPECT_EQ(sysmem_newptr(-1), nullptr);
    EXPECT_EQ(sysmem_resizeptr(p, -1), nullptr);

    vn_handle h = sysmem_newhandleclear(8);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sysmem_handlesize(h), 8);
    std::memcpy(*h, "12345678", 8);
    EXPECT_EQ(sysmem_resizehandle(h, 1000), VN_ERR_NONE);
    EXPECT_EQ(sysmem_handlesize(h), 1000);
    EXPECT_EQ(std::memcmp(*h, "12345678", 8), 0);
    EXPECT_EQ(vorn::mem_live_blocks(), live + 2);
    sysmem_freeptr(p);
    sysmem_freehandle(h);
    sysmem_freeptr(nullptr);
    sysmem_freehandle(nullptr);
    EXPECT_EQ(vorn::mem_live_blocks(), live);
}

// Resident memory of the process in bytes, as the system counts it.
long long resident_bytes() {
    long long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGE_SIZE);
}

// A table grown from a few values to a gigabyte holds zeros past its old end, as a cleared
// resize promises, but takes memory only for the pages written since: a file that asks for a
// huge table costs nothing until its values are set.
TEST(Memory, ClearedBlocksGrownLargeTakePagesOnlyWhenWritten) {
    char *p = sysmem_newptrclear(64);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "keep", 4);
    const long big = 1L << 30;
    const long long before = resident_bytes();
    p = sysmem_resizeptrclear(p, big);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), big);
    EXPECT_LT(resident_bytes() - before, 64LL << 20);
    EXPECT_EQ(std::memcmp(p, "keep", 4), 0);
    for (long at : {4L, 63L, 64L, 4096L, big / 2 + 7, big - 1}) EXPECT_EQ(p[at], 0) << at;
    p[big - 1] = 9;
    char *q = sysmem_resizeptrclear(p, big + 4096);  // a little more: the new bytes cleared
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[big - 1], 9);
    EXPECT_EQ(q[big + 4095], 0);
    sysmem_freeptr(q);
}

TEST(Memory, FailedResizesKeepTheOldBlock) {
    char *p = sysmem_newptr(4);
    std::memcpy(p, "keep", 4);
    vorn::mem_fail_nth(1);
    EXPECT_EQ(sysmem_resizeptr(p, 100), nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 4);
    EXPECT_EQ(std::memcmp(p, "keep", 4), 0);
    vn_handle h = sysmem_newhandle(4);
    std::memcpy(*h, "hand", 4);
    char *before = *h;
    vorn::mem_fail_nth(1);
    EXPECT_EQ(sysmem_resizehandle(h, 100), VN_ERR_OUT_OF_MEM);
    EXPECT_EQ(*h, before);
    EXPECT_EQ(sysmem_handlesize(h), 4);
    EXPECT_EQ(std::memcmp(*h, "hand", 4), 0);
    sysmem_freeptr(p);
    sysmem_freehandle(h);
}

TEST(Memory, OnlyTheNthAllocationFails) {
    vorn::mem_fail_nth(3);
    char *a = sysmem_newptr(1), *b = sysmem_newptr(1), *c = sysmem_newptr(1), *d = sysmem_newptr(1);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(d, nullptr);
    for (char *p : {a, b, d}) sysmem_freeptr(p);
}

// The bytes held in all blocks at once stay within the total limit: a request past it fails
// as out of memory and leaves the blocks as they were; freeing makes room again.
TEST(Memory, RequestsPastTheTotalLimitFail) {
    long long base = vorn::mem_live_bytes();
    vorn::mem_set_total_limit(base + 1000);
    char *p = sysmem_newptr(600);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "keep", 4);
    EXPECT_EQ(vorn::mem_live_bytes(), base + 600);
    EXPECT_EQ(sysmem_newptr(401), nullptr);
    EXPECT_EQ(sysmem_newhandleclear(401), nullptr);
    EXPECT_EQ(sysmem_resizeptr(p, 1001), nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 600);
    char *q = sysmem_newptr(400);  // exactly to the limit
    ASSERT_NE(q, nullptr);
    sysmem_freeptr(q);
    p = sysmem_resizeptr(p, 1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "keep", 4), 0);
    p = sysmem_resizeptr(p, 10);  // shrinking always fits
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(vorn::mem_live_bytes(), base + 10);
    sysmem_freeptr(p);
    EXPECT_EQ(vorn::mem_live_bytes(), base);
    vorn::mem_set_total_limit(0);
    // By default the limit is the machine's memory: far more than a test holds, less than this.
    EXPECT_EQ(sysmem_newptr(LONG_MAX / 2), nullptr);
}

// The undo limit modules read from the host's preferences: a quarter of the memory limit
// until one is given, the given one after, and the default again for 0.
TEST(Memory, TheUndoLimitFollowsTheMemoryLimitUntilGiven) {
    vorn::prefs_setup();
    vn_object *prefs = object_findregistered(gensym("nobox"), gensym("preferences"));
    ASSERT_NE(prefs, nullptr);
    vn_symbol *undo = gensym("undolimit");
    vorn::mem_set_total_limit(4000);
    EXPECT_EQ(object_attr_getlong(prefs, undo), 1000);
    vorn::prefs_set_undo_limit(12345);
    EXPECT_EQ(object_attr_getlong(prefs, undo), 12345);
    vorn::mem_set_total_limit(0);
    EXPECT_EQ(object_attr_getlong(prefs, undo), 12345);
    vorn::prefs_set_undo_limit(0);
    EXPECT_EQ(object_attr_getlong(prefs, undo), vorn::mem_total_limit() / 4);
    EXPECT_GT(vorn::mem_total_limit(), 0);
}

TEST(Memory, BlocksOverTheLimitFailAndKeepTheOldBlock) {
    vorn::mem_set_limit(64);
    char *p = sysmem_newptr(64);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "keep", 4);
    EXPECT_EQ(sysmem_newptr(65), nullptr);
    EXPECT_EQ(sysmem_newhandleclear(65), nullptr);
    EXPECT_EQ(sysmem_resizeptr(p, 65), nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 64);
    EXPECT_EQ(std::memcmp(p, "keep", 4), 0);
    vn_handle h = sysmem_newhandle(8);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sysmem_resizehandle(h, 1000), VN_ERR_OUT_OF_MEM);
    EXPECT_EQ(sysmem_handlesize(h), 8);
    vorn::mem_set_limit(0);
    p = sysmem_resizeptr(p, 1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "keep", 4), 0);
    sysmem_freeptr(p);
    sysmem_freehandle(h);
}

// Each host call that allocates for its caller fails cleanly when its allocation fails: for
// N rising until the call succeeds, nothing is left allocated and no state is half-changed.
TEST(Memory, HostCallsFailCleanlyAtEveryAllocation) {
    struct Op {
        const char *what;
        bool (*run)();  // true when it succeeded; cleans up after itself either way
    } ops[] = {
        {"object_alloc", [] {
             vn_object *o = object_alloc(probe_class_intonly());
             if (o) object_free(o);
             return o != nullptr;
         }},
        {"binbuf_new + insert", [] {
             vn_binbuf *b = binbuf_new();
             if (!b) return false;
             vn_atom v = A(1);
             bool ok = binbuf_insert(b, gensym("x"), 1, &v) == VN_ERR_NONE;
             EXPECT_EQ(binbuf_getmessagecount(b), ok ? 1 : 0);
             object_free(b);
             return ok;
         }},
        {"dictionary", [] {
             vn_dictionary *d = dictionary_new();
             if (!d) return false;
             bool ok = dictionary_appendlong(d, gensym("a"), 1) == VN_ERR_NONE;
             EXPECT_EQ(dictionary_getentrycount(d), ok ? 1 : 0);
             object_free(d);
             return ok;
         }},
        {"handle", [] {
             vn_handle h = sysmem_newhandle(16);
             sysmem_freehandle(h);
             return h != nullptr;
         }},
    };
    probe_class_intonly();  // made once, outside the counting
    for (auto &op : ops) {
        bool done = false;
        for (long n = 1; n < 50 && !done; ++n) {
            long live = vorn::mem_live_blocks();
            long before = vorn::mem_allocation_count();
            vorn::mem_fail_nth(n);
            done = op.run();
            bool hit = vorn::mem_allocation_count() - before >= n;  // the failing one was reached
            vorn::mem_fail_nth(0);
            EXPECT_EQ(vorn::mem_live_blocks(), live) << op.what << ", allocation " << n << " failing";
            EXPECT_NE(done, hit) << op.what << ", allocation " << n << " failing";
        }
        EXPECT_TRUE(done) << op.what << " never succeeded";
    }
}

// The host knows which objects live through any mix of frees and new objects, also once the
// places of freed ones fill its set and it is laid out again.
TEST(Objects, LivenessHoldsThroughWavesOfFreesAndNewObjects) {
    vn_class *c = vorn::class_make("waves", nullptr, nullptr, sizeof(vn_object));
    long before = vorn::object_live_count();
    std::vector<vn_object *> live, freed;
    for (int wave = 0; wave < 6; ++wave) {
        for (int i = 0; i < 3000; ++i) live.push_back(object_alloc(c));
        // Every other one goes, oldest first, so freed places lie among live ones.
        std::vector<vn_object *> keep;
        for (size_t i = 0; i < live.size(); ++i) {
            if (i % 2) {
                keep.push_back(live[i]);
                continue;
            }
            EXPECT_EQ(object_free(live[i]), VN_ERR_NONE);
            freed.push_back(live[i]);
        }
        live.swap(keep);
        ASSERT_EQ(vorn::object_live_count(), before + (long)live.size());
        for (vn_object *x : live) ASSERT_TRUE(vorn::object_alive(x));
    }
    // A freed address that a new object took is that object's; any other is no object.
    std::set<vn_object *> now(live.begin(), live.end());
    for (vn_object *x : freed) {
        if (!now.count(x)) {
            ASSERT_FALSE(vorn::object_alive(x));
        }
    }
    for (vn_object *x : live) object_free(x);
    EXPECT_EQ(vorn::object_live_count(), before);
    EXPECT_FALSE(vorn::object_alive(nullptr));
}

TEST(Random, SeededSequencesRepeatAndStayInRange) {
    vorn::random_seed(7);
    std::vector<long> a, b;
    for (int i = 0; i < 1000; ++i) a.push_back(rerand());
    vorn::random_seed(7);
    for (int i = 0; i < 1000; ++i) b.push_back(rerand());
    EXPECT_EQ(a, b);
    long lo = 32767, hi = 0;
    for (long v : a) lo = std::min(lo, v), hi = std::max(hi, v);
    EXPECT_GE(lo, 0);
    EXPECT_LE(hi, 32767);
    EXPECT_GT(hi - lo, 30000);  // spread over the range
    vorn::random_seed(8);
    std::vector<long> c;
    for (int i = 0; i < 10; ++i) c.push_back(rerand());
    EXPECT_NE(c, std::vector<long>(a.begin(), a.begin() + 10));
}

TEST(Symbols, InternedOncePerTextAndUniqueOnRequest) {
    EXPECT_EQ(gensym("abc"), gensym(std::string("abc").c_str()));
    EXPECT_NE(gensym("abc"), gensym("abd"));
    EXPECT_EQ(gensym(nullptr), gensym(""));
    // Texts alike in their first eight bytes, in their length or in both are told apart, and
    // each keeps its one symbol while tens of thousands more are made.
    const char *alike[] = {"abcdefgh", "abcdefghi", "abcdefghj", "abcdefg", "abcdefgh\x01",
                           "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyZ", "a", "b"};
    std::vector<vn_symbol *> first;
    for (const char *t : alike) first.push_back(gensym(t));
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_STREQ(first[i]->s_name, alike[i]);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(first[i], first[j]) << alike[i] << " " << alike[j];
    }
    std::vector<vn_symbol *> many;
    for (int i = 0; i < 40000; ++i) many.push_back(gensym(("many-" + std::to_string(i)).c_str()));
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(gensym(alike[i]), first[i]) << alike[i];
    for (int i = 0; i < 40000; i += 997)
        EXPECT_EQ(gensym(("many-" + std::to_string(i)).c_str()), many[(size_t)i]);
    // Texts someone interned already are never handed out as new.
    std::vector<vn_symbol *> taken;
    for (int i = 0; i < 50; ++i) taken.push_back(gensym(("u" + std::to_string(i) + "_vn").c_str()));
    vn_symbol *u = symbol_unique(), *v = symbol_unique();
    EXPECT_NE(u, v);
    for (vn_symbol *t : taken) EXPECT_TRUE(t != u && t != v) << t->s_name;
    vn_common_symbols *c = common_symbols_gettable();
    EXPECT_STREQ(c->s_modified->s_name, "modified_data");
    EXPECT_STREQ(c->s_free->s_name, "free");
    EXPECT_EQ(c->s_sym, c->s_symbol);
    EXPECT_EQ(gensym_tr("Table Size"), gensym("Table Size"));
    for (char ch : {' ', '\t', '\n', '\r', '\v', '\f'}) EXPECT_TRUE(charset_isspace(ch));
    for (uint32_t ch : {uint32_t('a'), uint32_t('0'), 0xA0u, 0u}) EXPECT_FALSE(charset_isspace(ch));
}

}  // namespace
